// Whole folders (-r) and reports kept elsewhere (-o), as a user runs them on real trees: each row
// a tree of folders and files, the command line, and afterwards the whole tree's listing, which
// report holds which picture's lines, the pictures' order on standard output, the exit code and
// the lines on standard error.
#include "cli/folder_walk.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include "support/faults.h"
#include "support/pty_session.h"
#include "support/sample_reports.h"

namespace {

enum class Node { Vga256, Cga2, Text, Folder, Link };
struct TreeEntry {
    std::string path;
    Node node;
    std::string target = "";  // a link's
};
struct TreeCase {
    const char* name;
    std::vector<TreeEntry> tree;
    std::vector<std::string> arguments;
    std::vector<std::string> added;  // what the run adds to the tree's listing
    std::vector<std::pair<std::string, Node>> reports;  // each report written, and the sample it reports
    std::vector<std::string> shown;  // the pictures under their headers on standard output, in order
    int exit_code;
    std::string error;
    const char* closed = nullptr;  // a folder that cannot be read
    bool read_only = false;        // the tree's folders without write permission
};
void PrintTo(const TreeCase& tree, std::ostream* out) { *out << tree.name; }

const TreeCase TreeCases[] = {
    // nested folders, mixed files passed over without a word, names in every case, byte order
    {"Nested",
     {{"pics/b.pcx", Node::Vga256}, {"pics/A.PCX", Node::Cga2}, {"pics/notes.txt", Node::Text},
      {"pics/sub/deep/c.Pcx", Node::Vga256}, {"pics/sub/X.GIF", Node::Vga256}, {"pics/a", Node::Folder}},
     {"-r", "pics"},
     {"pics/A.RPT", "pics/b.rpt", "pics/sub/deep/c.RPT"},
     {{"pics/A.RPT", Node::Cga2}, {"pics/b.rpt", Node::Vga256}, {"pics/sub/deep/c.RPT", Node::Vga256}},
     {"pics/A.PCX", "pics/b.pcx", "pics/sub/deep/c.Pcx"}, 0, ""},
    // a link to a folder is never followed; a link to a picture is a picture
    {"Links",
     {{"pics/A.PCX", Node::Vga256}, {"elsewhere/B.PCX", Node::Cga2}, {"pics/into", Node::Link, "../elsewhere"},
      {"pics/L.PCX", Node::Link, "../elsewhere/B.PCX"}, {"pics/gone.pcx", Node::Link, "missing"}},
     {"-r", "pics/"},
     {"pics/A.RPT", "pics/L.RPT"},
     {{"pics/A.RPT", Node::Vga256}, {"pics/L.RPT", Node::Cga2}},
     {"pics/A.PCX", "pics/L.PCX"}, 0, ""},
    // a folder that cannot be read is one line, and the rest goes on
    {"UnreadableFolder",
     {{"pics/A.PCX", Node::Vga256}, {"pics/closed/B.PCX", Node::Cga2}, {"pics/z/C.PCX", Node::Cga2}},
     {"-r", "pics"},
     {"pics/A.RPT", "pics/z/C.RPT"},
     {{"pics/A.RPT", Node::Vga256}, {"pics/z/C.RPT", Node::Cga2}},
     {"pics/A.PCX", "pics/z/C.PCX"}, 1, "hdrvue: pics/closed: cannot read folder: Permission denied\n", "pics/closed"},
    // the folder named cannot be read: named as given, without the slash it was given with
    {"UnreadableFolderNamed",
     {{"pics/A.PCX", Node::Vga256}},
     {"-r", "pics/"},
     {},
     {},
     {}, 1, "hdrvue: pics: cannot read folder: Permission denied\n", "pics"},
    // pictures that only the case tells apart: a report of each one's own name, none replaced
    {"CaseTwins",
     {{"pics/A.PCX", Node::Vga256}, {"pics/a.pcx", Node::Cga2}, {"pics/a.rpt", Node::Text}},
     {"pics/A.PCX", "pics/a.pcx"},
     {"pics/A.RPT"},
     {{"pics/A.RPT", Node::Vga256}, {"pics/a.rpt", Node::Cga2}},
     {"pics/A.PCX", "pics/a.pcx"}, 0, ""},
    // the output folder takes the tree's shape below it; the pictures' folders are not touched,
    // read-only as a copy of a floppy is
    {"OutputKeepsTheShape",
     {{"pics/A.PCX", Node::Vga256}, {"pics/sub/b.pcx", Node::Cga2}, {"out", Node::Folder}},
     {"-r", "-o", "out", "pics"},
     {"out/A.RPT", "out/sub/", "out/sub/b.rpt"},
     {{"out/A.RPT", Node::Vga256}, {"out/sub/b.rpt", Node::Cga2}},
     {"pics/A.PCX", "pics/sub/b.pcx"}, 0, "", nullptr, true},
    // two pictures that would write one report there: the second is refused, naming the first
    {"SameNameInTwoFolders",
     {{"a/X.PCX", Node::Vga256}, {"b/X.PCX", Node::Cga2}, {"out", Node::Folder}},
     {"--output", "out", "a/X", "b/x"},
     {"out/X.RPT"},
     {{"out/X.RPT", Node::Vga256}},
     {"a/X.PCX", "b/X.PCX"}, 1, "hdrvue: out/X.RPT: not written: it is the report of a/X.PCX\n"},
    // a folder of the output's shape that is a link is never written through
    {"LinkInTheOutput",
     {{"pics/sub/B.PCX", Node::Cga2}, {"elsewhere", Node::Folder}, {"out/sub", Node::Link, "../elsewhere"}},
     {"-r", "-o", "out", "pics"},
     {},
     {},
     {"pics/sub/B.PCX"}, 1, "hdrvue: out/sub/B.RPT: not written: out/sub: symbolic link\n"},
    // an output folder that does not exist is made, with the folders above it
    {"OutputFolderMade",
     {{"pics/sub/B.PCX", Node::Cga2}},
     {"-r", "-o", "new/out", "pics"},
     {"new/", "new/out/", "new/out/sub/", "new/out/sub/B.RPT"},
     {{"new/out/sub/B.RPT", Node::Cga2}},
     {"pics/sub/B.PCX"}, 0, ""},
    // but never through a link: a usage error, and nothing made
    {"OutputFolderMadeThroughALink",
     {{"pics/sub/B.PCX", Node::Cga2}, {"out", Node::Link, "nowhere"}},
     {"-r", "-o", "out/new", "pics"},
     {},
     {},
     {}, 2, "hdrvue: output folder 'out/new': out: symbolic link\nTry 'hdrvue --help' for more information.\n"},
    // the output folder as given may itself be a link: the user named it
    {"OutputFolderIsALink",
     {{"pics/sub/B.PCX", Node::Cga2}, {"real", Node::Folder}, {"out", Node::Link, "real"}},
     {"-r", "-o", "out", "pics"},
     {"real/sub/", "real/sub/B.RPT"},
     {{"real/sub/B.RPT", Node::Cga2}},
     {"pics/sub/B.PCX"}, 0, ""},
};

std::string SampleOf(Node node) { return SampleReport(node == Node::Vga256 ? "VGA256" : "CGA2", "\r\n"); }

class TreeRun : public SessionTest, public testing::WithParamInterface<TreeCase> {
protected:
    void TearDown() override {
        std::filesystem::permissions(Folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::remove((Folder + ".out").c_str());
        std::remove((Folder + ".err").c_str());
        SessionTest::TearDown();
    }
    void Make(const TreeEntry& entry) {
        std::string path = Folder + "/" + entry.path;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        switch (entry.node) {
        case Node::Vga256: ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", entry.path)); break;
        case Node::Cga2: ASSERT_TRUE(CopySample(Folder, "CGA2.PCX", entry.path)); break;
        case Node::Text: ASSERT_TRUE(std::ofstream(path) << "text\n"); break;
        case Node::Folder: std::filesystem::create_directories(path); break;
        case Node::Link: ASSERT_EQ(symlink(entry.target.c_str(), path.c_str()), 0); break;
        }
    }
};

TEST_P(TreeRun, ReportsEachPictureOnce) {
    const TreeCase& tree = GetParam();
    for (const TreeEntry& entry : tree.tree) Make(entry);
    std::vector<std::string> listing = TreeListing(Folder);
    if (tree.closed != nullptr) PreloadFault(FailOpendir, Folder + "/" + tree.closed);
    if (tree.read_only) chmod((Folder + "/pics").c_str(), 0555);
    int status = RunWithoutTerminal(Folder, tree.arguments, "", Folder + ".out", Folder + ".err");
    chmod((Folder + "/pics").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), tree.exit_code);
    EXPECT_EQ(FileBytes(Folder + ".err"), tree.error);
    listing.insert(listing.end(), tree.added.begin(), tree.added.end());
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(TreeListing(Folder), listing);
    for (const auto& [report, sample] : tree.reports) EXPECT_EQ(FileBytes(Folder + "/" + report), SampleOf(sample)) << report;
    std::vector<std::string> shown;
    std::ifstream out(Folder + ".out");
    for (std::string line; std::getline(out, line);) {
        if (line.starts_with("==> ")) shown.push_back(line.substr(4, line.size() - 8));
    }
    EXPECT_EQ(shown, tree.shown);
}

INSTANTIATE_TEST_SUITE_P(Folders, TreeRun, testing::ValuesIn(TreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
