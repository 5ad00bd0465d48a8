// The command line as a script meets it: the built hdrvue run with arguments in a folder of
// real files, no terminal anywhere, standard output and standard error caught apart, then the
// exit code, both streams and the folder's files checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/faults.h"
#include "support/command_line_run.h"
#include "support/pty_session.h"
#include "support/sample_reports.h"

extern char** environ;

namespace {

// The reports of the two samples used here, with the LF line ends of standard output.
const std::string Vga256Lines = SampleReport("VGA256");
const std::string Cga2Lines = SampleReport("CGA2");

const char UsageHint[] = "Try 'hdrvue --help' for more information.\n";

// One picture named as the prompt would take it: its report on standard output with LF, and in
// the report file beside it with CR LF; nothing on standard error.
struct OnePictureCase {
    const char* name;
    std::string argument;
    std::string picture;  // the sample VGA256.PCX under this name
    std::string report;
};
void PrintTo(const OnePictureCase& one, std::ostream* out) { *out << one.name; }
const std::string LongestStem(76, 'L');  // with ".PCX" just as long as a name can be
const OnePictureCase OnePictureCases[] = {
    {"Completed", "VGA256", "VGA256.PCX", "VGA256.RPT"},
    {"AsGiven", "VGA256.PCX", "VGA256.PCX", "VGA256.RPT"},
    {"EndingInADot", "VGA256.", "VGA256.PCX", "VGA256.RPT"},
    // a character of the PC's code page: the system's file name is its UTF-8
    {"UpperHalf", "\xc3\xa9", "\xc3\xa9.PCX", "\xc3\xa9.RPT"},
    {"LongestName", LongestStem, LongestStem + ".PCX", LongestStem + ".RPT"},
};

class OnePictureRun : public CommandLineRun, public testing::WithParamInterface<OnePictureCase> {};

TEST_P(OnePictureRun, PrintsAndWritesTheReport) {
    const OnePictureCase& one = GetParam();
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", one.picture));
    Outcome outcome = Run({one.argument});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, Vga256Lines);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(FileBytes(Folder + "/" + one.report), WithCrLf(Vga256Lines));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, OnePictureRun, testing::ValuesIn(OnePictureCases),
                         [](const testing::TestParamInfo<OnePictureCase>& info) { return info.param.name; });

// Several pictures, one missing among them: the others are still reported, each under its
// completed name and set apart as head does, the missing one in one line on standard error.
TEST_F(CommandLineRun, SeveralPicturesWithAMissingOneAmongThem) {
    ASSERT_TRUE(CopySample(Folder, "CGA2.PCX"));
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    Outcome outcome = Run({"CGA2", "NOSUCH", "VGA256.PCX"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, std::string("==> CGA2.PCX <==\n") + Cga2Lines + "\n==> VGA256.PCX <==\n" + Vga256Lines);
    EXPECT_EQ(outcome.err, "hdrvue: NOSUCH.PCX: cannot open: No such file or directory\n");
    EXPECT_EQ(FileBytes(Folder + "/CGA2.RPT"), WithCrLf(Cga2Lines));
    EXPECT_EQ(FileBytes(Folder + "/VGA256.RPT"), WithCrLf(Vga256Lines));
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"CGA2.PCX", "CGA2.RPT", "VGA256.PCX", "VGA256.RPT"}));
}

// A report that cannot be written: the report is still printed, the old file stays as it was.
TEST_F(CommandLineRun, ReadOnlyReportIsPrintedAndToldAndKept) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    std::string report = Folder + "/VGA256.RPT";
    ASSERT_TRUE(std::ofstream(report, std::ios::binary) << "an older report\r\n");
    ASSERT_EQ(chmod(report.c_str(), 0444), 0);
    Outcome outcome = Run({"VGA256"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, Vga256Lines);
    EXPECT_EQ(outcome.err, "hdrvue: VGA256.RPT: not written: read-only file\n");
    EXPECT_EQ(FileBytes(report), "an older report\r\n");
}

// A file-size limit makes the report's write fail; the run is not killed by it, and neither the
// old report nor a half-written one is left changed or behind.
TEST_F(CommandLineRun, FileSizeLimitFailsTheWriteAndKeepsTheOldReport) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    std::string report = Folder + "/VGA256.RPT";
    ASSERT_TRUE(std::ofstream(report, std::ios::binary) << "an older report\r\n");
    rlimit own {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &own), 0);
    rlimit limited {100, own.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    Outcome outcome = Run({"VGA256"}, "/dev/null");  // a device: the limit holds only for the report
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &own), 0);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "hdrvue: VGA256.RPT: not written: File too large\n");
    EXPECT_EQ(FileBytes(report), "an older report\r\n");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"VGA256.PCX", "VGA256.RPT"}));
}

// A close that fails is a write that failed: the old report stays whole, and the new one,
// written in full before it, is not left behind under any name.
TEST_F(CommandLineRun, FailedCloseKeepsTheOldReport) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    std::string report = Folder + "/VGA256.RPT";
    ASSERT_TRUE(std::ofstream(report, std::ios::binary) << "an older report\r\n");
    PreloadFault(FailCloseIn, Folder);
    Outcome outcome = Run({"VGA256"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, Vga256Lines);
    EXPECT_EQ(outcome.err, "hdrvue: VGA256.RPT: not written: Input/output error\n");
    EXPECT_EQ(FileBytes(report), "an older report\r\n");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"VGA256.PCX", "VGA256.RPT"}));
}

// The same for a new report, which takes its name as soon as it is whole: a failed close removes
// it again, and nothing is left.
TEST_F(CommandLineRun, FailedCloseOfANewReportLeavesNothing) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    PreloadFault(FailCloseIn, Folder);
    Outcome outcome = Run({"VGA256"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "hdrvue: VGA256.RPT: not written: Input/output error\n");
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"VGA256.PCX"});
}

// A picture whose close fails was not read whole: it is not reported, and the run fails.
TEST_F(CommandLineRun, FailedCloseOfAPictureIsAFailedRead) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    PreloadFault(FailReadCloseIn, Folder);
    Outcome outcome = Run({"VGA256"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "hdrvue: VGA256.PCX: cannot read: Input/output error\n");
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"VGA256.PCX"});
}

// With --check the file stays open for the decode after its report: a close that fails then is
// the check's failed read, and the PNG made of what was read is not left.
TEST_F(CommandLineRun, FailedCloseOfADecodedPictureIsAFailedRead) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    PreloadFault(FailReadCloseIn, Folder);
    Outcome outcome = Run({"-c", "-p", "VGA256"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, Vga256Lines + "Picture: cannot read: Input/output error\n");
    EXPECT_EQ(outcome.err, "hdrvue: VGA256.PCX: cannot read: Input/output error\n");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"VGA256.PCX", "VGA256.RPT"}));
}

// A new report's mode bits refused: a disk that keeps none still takes the report, with the
// bits it gives every file; any other refusal is a report not written.
struct ModeRefusalCase {
    const char* name;
    int error;     // what fchmod fails with
    bool written;  // whether the report replaces the older one
};
void PrintTo(const ModeRefusalCase& refusal, std::ostream* out) { *out << refusal.name; }
const ModeRefusalCase ModeRefusalCases[] = {
    {"KernelFat", EPERM, true},          // a vfat mount refuses a mode it cannot show
    {"UserSpaceFat", ENOSYS, true},      // a FUSE driver that does not know the request
    {"NotSupported", EOPNOTSUPP, true},
    {"Failing", EIO, false},
};

class ModeRefusalRun : public CommandLineRun, public testing::WithParamInterface<ModeRefusalCase> {};

TEST_P(ModeRefusalRun, WritesTheReportOnlyOnADiskWithoutModes) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    std::string report = Folder + "/VGA256.RPT";
    ASSERT_TRUE(std::ofstream(report, std::ios::binary) << "an older report\r\n");
    PreloadFault(FchmodErrno, std::to_string(GetParam().error));
    Outcome outcome = Run({"VGA256"});
    EXPECT_EQ(outcome.exit_code, GetParam().written ? 0 : 1);
    EXPECT_EQ(outcome.out, Vga256Lines);
    EXPECT_EQ(outcome.err, GetParam().written ? "" : "hdrvue: VGA256.RPT: not written: Input/output error\n");
    EXPECT_EQ(FileBytes(report), GetParam().written ? WithCrLf(Vga256Lines) : "an older report\r\n");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"VGA256.PCX", "VGA256.RPT"}));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, ModeRefusalRun, testing::ValuesIn(ModeRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineRun, NoWritePrintsAndCreatesNoFile) {
    ASSERT_TRUE(CopySample(Folder, "CGA2.PCX"));
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    for (const char* option : {"-n", "--no-write"}) {
        Outcome outcome = Run({option, "CGA2", "VGA256"});
        EXPECT_EQ(outcome.exit_code, 0) << option;
        EXPECT_EQ(outcome.out, std::string("==> CGA2.PCX <==\n") + Cga2Lines + "\n==> VGA256.PCX <==\n" + Vga256Lines)
            << option;
        EXPECT_EQ(outcome.err, "") << option;
        EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"CGA2.PCX", "VGA256.PCX"})) << option;
    }
}

// --no-write asks nothing of the report file: one that could not be written is no failure.
TEST_F(CommandLineRun, NoWriteBesideAReadOnlyReportIsNoFailure) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    std::string report = Folder + "/VGA256.RPT";
    ASSERT_TRUE(std::ofstream(report, std::ios::binary) << "an older report\r\n");
    ASSERT_EQ(chmod(report.c_str(), 0444), 0);
    Outcome outcome = Run({"-n", "VGA256"});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, Vga256Lines);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(FileBytes(report), "an older report\r\n");
}

// --help and --version answer and end at once: the picture after them is not reported.
TEST_F(CommandLineRun, HelpAndVersionAnswerOnStandardOutput) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    for (const char* option : {"-h", "--help"}) {
        Outcome outcome = Run({option, "VGA256"});
        EXPECT_EQ(outcome.exit_code, 0) << option;
        EXPECT_EQ(outcome.out.rfind("Usage: hdrvue [OPTION]... PICTURE...\n", 0), 0u) << outcome.out;
        EXPECT_NE(outcome.out.find("--no-write"), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("255 Ctrl-C"), std::string::npos) << "every exit code: " << outcome.out;
        EXPECT_EQ(outcome.err, "") << option;
    }
    for (const char* option : {"-V", "--version"}) {
        Outcome outcome = Run({option, "VGA256"});
        EXPECT_EQ(outcome.exit_code, 0) << option;
        EXPECT_EQ(outcome.out, std::string("hdrvue ") + HDRVUE_VERSION + "\n") << option;
        EXPECT_EQ(outcome.err, "") << option;
    }
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"VGA256.PCX"});
}

// The options a text names: each group of each match of the pattern, within one line at a time.
std::set<std::string> OptionsIn(const std::string& text, const std::string& pattern) {
    std::set<std::string> options;
    std::regex option(pattern);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        for (std::sregex_iterator at(line.begin(), line.end(), option), end; at != end; ++at) {
            for (size_t group = 1; group < at->size(); ++group) {
                if ((*at)[group].matched) options.insert((*at)[group]);
            }
        }
    }
    return options;
}

// What one set has that the other has not, as "-x --long", or "none".
std::string Beyond(const std::set<std::string>& these, const std::set<std::string>& those) {
    std::string beyond;
    for (const std::string& option : these) {
        if (!those.count(option)) beyond += (beyond.empty() ? "" : " ") + option;
    }
    return beyond.empty() ? "none" : beyond;
}

// The completion's options: the one word list that compgen is given, between its quotes.
std::string CompletionWords(const std::string& completion) {
    const std::string opening = "compgen -W '";
    size_t from = completion.find(opening);
    if (from == std::string::npos) return "";
    from += opening.size();
    return completion.substr(from, completion.find('\'', from) - from);
}

// The manual page's option tags, the lines after each .TP of its OPTIONS section, with roff's
// escaped dashes as plain ones.
std::string ManualOptionTags(const std::string& manual) {
    size_t from = manual.find(".SH OPTIONS\n");
    if (from == std::string::npos) return "";
    std::istringstream in(manual.substr(from, manual.find("\n.SH ", from + 1) - from));
    std::string tags;
    bool tag = false;
    for (std::string line; std::getline(in, line); tag = line == ".TP") {
        if (tag) tags += std::regex_replace(line, std::regex(R"(\\-)"), "-") + "\n";
    }
    return tags;
}

// The bash completion and the manual page offer exactly the options that --help lists, long
// and short: an option added to the program and forgotten in either, or one left there after it
// went, is named. Both files are read from the sources, which the package installs as they are.
TEST_F(CommandLineRun, CompletionAndManualOfferTheOptionsOfTheHelp) {
    Outcome help = Run({"--help"});
    ASSERT_EQ(help.exit_code, 0);
    // An option of the help's list begins its line: "  -n, --no-write ..." or "      --csv ...".
    std::set<std::string> helped = OptionsIn(help.out, R"(^ +(?:(-[A-Za-z]), +)?(--[A-Za-z][-A-Za-z]*))");
    ASSERT_TRUE(helped.count("-n") && helped.count("--no-write")) << help.out;
    const std::string sources = std::string(HDRVUE_SAMPLES) + "/..";  // the samples' folder is the sources'
    const struct {
        const char* name;
        std::string options;
    } documents[] = {
        {"packaging/hdrvue.bash", CompletionWords(FileBytes(sources + "/packaging/hdrvue.bash"))},
        {"hdrvue.1", ManualOptionTags(FileBytes(sources + "/hdrvue.1"))},
    };
    for (const auto& document : documents) {
        ASSERT_NE(document.options, "") << document.name << ": no options found";
        // A dash or two and a letter: "--" alone, the end of the options, is none.
        std::set<std::string> offered = OptionsIn(document.options, R"((?:^|[\s"])(--?[A-Za-z][-A-Za-z]*))");
        EXPECT_EQ(Beyond(helped, offered), "none") << "options of --help that " << document.name << " lacks";
        EXPECT_EQ(Beyond(offered, helped), "none") << "options in " << document.name << " that --help does not list";
    }
}

// The help and the version are output like the reports: a write of them that fails is a failure,
// told on standard error. Standard output a full device, or closed as a shell's ">&-" closes it.
TEST_F(CommandLineRun, HelpAndVersionThatCannotBeWrittenFail) {
    for (const char* option : {"--help", "-V"}) {
        Outcome full = Run({option}, "/dev/full");
        EXPECT_EQ(full.exit_code, 1) << option;
        EXPECT_EQ(full.err, "hdrvue: standard output: No space left on device\n") << option;
        std::string command = std::string("exec '") + HDRVUE_PROGRAM + "' " + option + " >&- 2>'" + Folder + ".err'";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option << ": status " << status;
        EXPECT_EQ(FileBytes(Folder + ".err"), "hdrvue: standard output: Bad file descriptor\n") << option;
    }
}

// A command line that cannot be run: one line saying why, the hint, exit 2, nothing done.
struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* problem;
};
void PrintTo(const UsageCase& usage, std::ostream* out) { *out << usage.name; }
const UsageCase UsageCases[] = {
    {"UnknownShortOption", {"-x", "VGA256"}, "hdrvue: unknown option '-x'\n"},
    {"UnknownInAGroup", {"-nx", "VGA256"}, "hdrvue: unknown option '-x'\n"},
    {"UnknownLongOption", {"--bogus", "VGA256"}, "hdrvue: unknown option '--bogus'\n"},
    {"ArgumentToAFlag", {"--no-write=yes", "VGA256"}, "hdrvue: unknown option '--no-write=yes'\n"},
    {"OnlyOptions", {"-n"}, "hdrvue: no picture named\n"},
    {"NothingAfterTheEnd", {"--"}, "hdrvue: no picture named\n"},
    {"InputTwice", {"-", "VGA256", "-"}, "hdrvue: standard input ('-') named more than once\n"},
    {"OutputWithoutAFolder", {"VGA256", "-o"}, "hdrvue: option '-o' needs a folder\n"},
    {"LongOutputWithoutAFolder", {"VGA256", "--output"}, "hdrvue: option '--output' needs a folder\n"},
    {"OutputFolderUnderAFile", {"-o", "VGA256.PCX/out", "VGA256"}, "hdrvue: output folder 'VGA256.PCX/out': Not a directory\n"},
    {"OutputFolderAFile", {"--output=VGA256.PCX", "VGA256"}, "hdrvue: output folder 'VGA256.PCX': not a folder\n"},
    {"OutputWithNoWrite", {"-n", "-o", ".", "VGA256"}, "hdrvue: --output with --no-write: there is nothing to write\n"},
    {"CsvAndJson", {"--csv", "-j", "VGA256"}, "hdrvue: --json and --csv cannot be given together\n"},
    {"PngWithoutWrite", {"-n", "-p", "VGA256"}, "hdrvue: '--png' writes files, which '--no-write' forbids\n"},
    {"UnknownChecksum", {"--checksum", "sha256,sha512", "VGA256"},
     "hdrvue: --checksum: unknown checksum 'sha512' (sha256, sha1, md5)\n"},
    {"EmptyChecksum", {"--checksum=", "VGA256"}, "hdrvue: --checksum: unknown checksum '' (sha256, sha1, md5)\n"},
    {"ChecksumWithoutAlgorithm", {"VGA256", "--checksum"}, "hdrvue: option '--checksum' needs an algorithm\n"},
    {"UnknownPaletteFile", {"--palette-out", "bmp", "VGA256"}, "hdrvue: --palette-out: unknown format 'bmp' (gpl, pal, act)\n"},
    {"PaletteFileWithoutWrite", {"-n", "--palette-out", "gpl", "VGA256"},
     "hdrvue: '--palette-out' writes files, which '--no-write' forbids\n"},
    {"PaletteFileWithoutFormat", {"VGA256", "--palette-out"}, "hdrvue: option '--palette-out' needs a format\n"},
    {"TransparentPastTheIndices", {"-p", "--transparent", "256", "VGA256"},
     "hdrvue: --transparent: a palette index is 0..255, not '256'\n"},
    {"TransparentNotANumber", {"-p", "--transparent=-1", "VGA256"}, "hdrvue: --transparent: a palette index is 0..255, not '-1'\n"},
    {"TransparentWithoutPng", {"-c", "--transparent", "3", "VGA256"},
     "hdrvue: '--transparent' makes an index transparent in what '--png' writes or '--show' draws\n"},
};

class UsageRun : public CommandLineRun, public testing::WithParamInterface<UsageCase> {};

TEST_P(UsageRun, ExitsWithTwoAndDoesNothing) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    Outcome outcome = Run(GetParam().arguments);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, GetParam().problem + std::string(UsageHint));
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"VGA256.PCX"});
}

INSTANTIATE_TEST_SUITE_P(CommandLine, UsageRun, testing::ValuesIn(UsageCases),
                         [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// After "--" a name that looks like an option is a picture's name.
TEST_F(CommandLineRun, DoubleDashEndsTheOptions) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", "-n.PCX"));
    Outcome outcome = Run({"--", "-n"});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, Vga256Lines);
    EXPECT_EQ(FileBytes(Folder + "/-n.RPT"), WithCrLf(Vga256Lines));
}

// A name that cannot be used as given is refused, never cut or changed into another name: the
// folder holds the picture that the changed name would open, and it is left alone. The message
// shows the name as printable text only: each byte of a control character or of what is not
// UTF-8 as \xHH, so that a name cannot put a terminal control on the screen.
struct RefusedCase {
    const char* name;
    std::string argument;
    std::string trap;  // the picture a cut or changed name would reach
    std::string error;  // the whole line on standard error
};
void PrintTo(const RefusedCase& refused, std::ostream* out) { *out << refused.name; }
const RefusedCase RefusedCases[] = {
    // 81 characters once completed: cut to 80 it would end in ".PC"
    {"TooLong", std::string(77, 'L'), std::string(77, 'L') + ".PC",
     "hdrvue: " + std::string(77, 'L') + ": name refused: longer than 80 characters with its extension\n"},
    // beta is drawn with the PC's sharp s, a look-alike that names another file
    {"LookAlike", "\xce\xb2", "\xc3\x9f.PCX", "hdrvue: \xce\xb2: name refused: '\xce\xb2' is not in the PC's code page\n"},
    // the smiley is the glyph of code 1, which a system file name keeps as the byte 1
    {"ControlGlyph", "\xe2\x98\xba", "\x01.PCX",
     "hdrvue: \xe2\x98\xba: name refused: '\xe2\x98\xba' is not in the PC's code page\n"},
    {"ControlCharacter", "A\tB", "A\tB.PCX", "hdrvue: A\\x09B: name refused: it holds a control character\n"},
    {"Escape", "\x1b[2J", "\x1b[2J.PCX", "hdrvue: \\x1b[2J: name refused: it holds a control character\n"},
    {"Delete", "A\x7f", "A\x7f.PCX", "hdrvue: A\\x7f: name refused: it holds a control character\n"},
    // the C1 control CSI in UTF-8, and alone: either would start a sequence on a terminal
    {"C1Control", "\xc2\x9b" "2J", "\xc2\x9b" "2J.PCX",
     "hdrvue: \\xc2\\x9b2J: name refused: '\\xc2\\x9b' is not in the PC's code page\n"},
    {"LoneC1Byte", "\x9b" "2J", "\xc3\xa9.PCX", "hdrvue: \\x9b2J: name refused: not a UTF-8 name\n"},
    // Latin-1's e acute, not UTF-8; and an overlong "A", which a loose decoder takes for "A"
    {"NotUtf8", "\xe9", "\xc3\xa9.PCX", "hdrvue: \\xe9: name refused: not a UTF-8 name\n"},
    {"OverlongLetter", "\xe0\x81\x81", "A.PCX", "hdrvue: \\xe0\\x81\\x81: name refused: not a UTF-8 name\n"},
    // a surrogate half and a code point above U+10FFFF are not UTF-8 either
    {"Surrogate", "\xed\xa0\x80", "\xed\xa0\x80.PCX", "hdrvue: \\xed\\xa0\\x80: name refused: not a UTF-8 name\n"},
    {"BeyondUnicode", "\xf4\x90\x80\x80", "A.PCX",
     "hdrvue: \\xf4\\x90\\x80\\x80: name refused: not a UTF-8 name\n"},
    // a backslash is shown doubled, so that no name looks like an escaped one
    {"Backslash", "A\\x41\t", "A\\x41\t.PCX", "hdrvue: A\\\\x41\\x09: name refused: it holds a control character\n"},
    // empty, where the prompt would give up: the completion would open ".PCX"
    {"Empty", "", ".PCX", "hdrvue: : name refused: an empty name\n"},
};

class RefusedRun : public CommandLineRun, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRun, SaysWhyAndReadsNothing) {
    const RefusedCase& refused = GetParam();
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", refused.trap));
    Outcome outcome = Run({refused.argument});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, refused.error);
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {refused.trap});
}

INSTANTIATE_TEST_SUITE_P(CommandLine, RefusedRun, testing::ValuesIn(RefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// A picture that opens but fails when it is read says so: the process's own memory, read from
// its first address, which is never mapped.
TEST_F(CommandLineRun, PictureThatFailsWhenReadCannotBeRead) {
    std::filesystem::create_symlink("/proc/self/mem", Folder + "/MEM.PCX");
    Outcome outcome = Run({"MEM"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "hdrvue: MEM.PCX: cannot read: Input/output error\n");
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"MEM.PCX -> /proc/self/mem"});
}

// Ctrl-C on the terminal, or SIGTERM, at many points of a run that writes many reports: the
// run ends by the signal, and no temporary file of a report is left in the folder. On a file
// system that makes unnamed files, and on one that makes none, where the report has its
// temporary name from the start.
enum class FileSystem { MakesUnnamedFiles, MakesNoUnnamedFiles };
class SignalRun : public CommandLineRun, public testing::WithParamInterface<FileSystem> {
protected:
    void SetUp() override {
        CommandLineRun::SetUp();
        if (GetParam() == FileSystem::MakesNoUnnamedFiles) PreloadFault(NoUnnamedFiles, Folder + ".told");
    }
    void TearDown() override {
        std::remove((Folder + ".told").c_str());
        CommandLineRun::TearDown();
    }
};

TEST_P(SignalRun, EndingSignalsLeaveNoTemporaryFile) {
    const int pictures = 3000;
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", "P0.PCX"));
    std::vector<std::string> arguments;
    for (int i = 0; i < pictures; ++i) {
        std::string name = "P";
        name += std::to_string(i) + ".PCX";
        if (i > 0) {
            ASSERT_EQ(link((Folder + "/P0.PCX").c_str(), (Folder + "/" + name).c_str()), 0);
        }
        arguments.push_back(name);
    }
    int ended_by_signal = 0;
    for (int delay_ms = 0; delay_ms < 60; delay_ms += 3) {
        ASSERT_TRUE(StartSession(Folder, {.arguments = arguments, .output_path = "/dev/null"}));
        usleep(useconds_t(delay_ms * 1000));
        if (delay_ms % 2 == 0) SendToProgram("\x03");
        else SignalProgram(SIGTERM);
        ASSERT_TRUE(WaitForExit());
        ended_by_signal += SessionExitSignal() != 0;
        EndSession();
        for (const std::string& name : FolderListing(Folder)) {
            ASSERT_NE(name[0], '.') << "after " << delay_ms << " ms: " << name;
        }
    }
    EXPECT_GT(ended_by_signal, 10) << "the signals came after the runs had ended";
    EXPECT_EQ(FileBytes(Folder + "/P1.RPT"), WithCrLf(Vga256Lines));
    bool refused = !FileBytes(Folder + ".told").empty();
    EXPECT_EQ(refused, GetParam() == FileSystem::MakesNoUnnamedFiles) << "the file system was not the one meant";
}

INSTANTIATE_TEST_SUITE_P(CommandLine, SignalRun,
                         testing::Values(FileSystem::MakesUnnamedFiles, FileSystem::MakesNoUnnamedFiles),
                         [](const auto& info) {
                             return info.param == FileSystem::MakesUnnamedFiles ? "MakesUnnamedFiles" : "MakesNoUnnamedFiles";
                         });

// A disk that hangs in the rename that names a report (one in user space or on a network that no
// longer answers), on a file system without unnamed files, where the report has its temporary
// name from the start: SIGTERM still ends the run, as timeout or a user sends it, and the handler
// removes the temporary.
TEST_F(CommandLineRun, HungRenameIsEndedBySigtermAndLeavesNoTemporary) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    PreloadFault(NoUnnamedFiles, Folder + ".told");
    PreloadFault(HangRename, "1");
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"VGA256"}, .output_path = "/dev/null"}));
    auto temporary_made = [&] {
        for (const std::string& name : FolderListing(Folder)) {
            if (name[0] == '.') return true;
        }
        return false;
    };
    for (int waited = 0; waited < SessionWaitMs && !temporary_made(); waited += 5) usleep(5000);
    ASSERT_TRUE(temporary_made()) << "the report was not begun";
    usleep(20000);  // into the rename
    SignalProgram(SIGTERM);
    ASSERT_TRUE(WaitForExit()) << "the hung rename held the signal";
    EXPECT_EQ(SessionExitSignal(), SIGTERM);
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"VGA256.PCX"});
    std::remove((Folder + ".told").c_str());
}

// Reports that cannot reach standard output are a failure, told on standard error.
TEST_F(CommandLineRun, FullStandardOutputIsAFailure) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    Outcome outcome = Run({"--no-write", "VGA256"}, "/dev/full");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "hdrvue: standard output: No space left on device\n");
}

// In a terminal the command line still draws nothing and takes no terminal modes: the
// terminal receives the report's lines and nothing else.
TEST_F(CommandLineRun, InATerminalPrintsOnlyTheReport) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"--no-write", "VGA256"}}));
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    EXPECT_EQ(ProgramOutput, WithCrLf(Vga256Lines));  // the terminal's own output processing
    ExpectTerminalRestored();
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"VGA256.PCX"});
}

// A name names one file whatever its letter case, as on the PC: the exact name when it exists,
// else the one name of the folder equal to it ignoring case; the report's name follows the name
// found, and a report in another case is that report. Each row: what the folder holds, what is
// named, and afterwards which picture was read into which report, the folder's whole listing,
// the exit code and the one line on standard error. Run on the command line and at the prompt
// with piped keys.
enum class Held { Vga256, Cga2, OldReport, Folder, Fifo, Link, HardLink };
struct Entry {
    std::string name;
    Held held;
    std::string target = "";  // a link's
};
struct FoundCase {
    const char* name;
    std::vector<Entry> folder;
    std::string typed;
    const char* read;     // the sample whose report was printed (and written, when it was); nullptr for none
    std::string report;   // the report file written; "" for none
    std::vector<std::string> listing;
    int exit_code;
    std::string error;
};
void PrintTo(const FoundCase& found, std::ostream* out) { *out << found.name; }
const FoundCase FoundCases[] = {
    {"Exact", {{"VGA256.PCX", Held::Vga256}}, "VGA256", "VGA256", "VGA256.RPT", {"VGA256.PCX", "VGA256.RPT"}, 0, ""},
    // a DOS floppy's short names as Linux shows them: the report in small letters too
    {"SmallLettersTypedSmall", {{"vga256.pcx", Held::Vga256}}, "vga256", "VGA256", "vga256.rpt",
     {"vga256.pcx", "vga256.rpt"}, 0, ""},
    {"SmallLettersTypedCapitals", {{"vga256.pcx", Held::Vga256}}, "VGA256.PCX", "VGA256", "vga256.rpt",
     {"vga256.pcx", "vga256.rpt"}, 0, ""},
    // any capital in the extension replaced gives capitals
    {"MixedCase", {{"Vga256.Pcx", Held::Vga256}}, "vga256", "VGA256", "Vga256.RPT", {"Vga256.Pcx", "Vga256.RPT"}, 0, ""},
    {"NoMatch", {{"CGA2.PCX", Held::Cga2}}, "vga256", nullptr, "", {"CGA2.PCX"}, 1,
     "hdrvue: vga256.PCX: cannot open: No such file or directory\n"},
    {"TwoVariants", {{"vga256.pcx", Held::Vga256}, {"VGA256.pcx", Held::Cga2}}, "Vga256", nullptr, "",
     {"VGA256.pcx", "vga256.pcx"}, 1, "hdrvue: Vga256.PCX: cannot open: ambiguous: 2 files match ignoring case\n"},
    // the exact name wins over its variants
    {"ExactAmongVariants", {{"vga256.pcx", Held::Cga2}, {"VGA256.PCX", Held::Vga256}}, "VGA256", "VGA256",
     "VGA256.RPT", {"VGA256.PCX", "VGA256.RPT", "vga256.pcx"}, 0, ""},
    // a picture is read through a link, as by its own name
    {"VariantIsALink", {{"CGA2.BIN", Held::Cga2}, {"cga2.pcx", Held::Link, "CGA2.BIN"}}, "CGA2", "CGA2", "cga2.rpt",
     {"CGA2.BIN", "cga2.pcx -> CGA2.BIN", "cga2.rpt"}, 0, ""},
    // the exact name, a link to nothing, is the one named: no variant is looked for
    {"ExactIsADanglingLink", {{"VGA256.PCX", Held::Link, "NOWHERE"}, {"vga256.pcx", Held::Vga256}}, "VGA256", nullptr, "",
     {"VGA256.PCX -> NOWHERE", "vga256.pcx"}, 1, "hdrvue: VGA256.PCX: cannot open: No such file or directory\n"},
    // the one variant refused is named as found, as every other message names the file found
    {"VariantIsAFolder", {{"vga256.pcx", Held::Folder}}, "VGA256", nullptr, "", {"vga256.pcx"}, 1,
     "hdrvue: vga256.pcx: cannot open: not a regular file\n"},
    {"VariantIsAFifo", {{"vga256.pcx", Held::Fifo}}, "VGA256", nullptr, "", {"vga256.pcx"}, 1,
     "hdrvue: vga256.pcx: cannot open: not a regular file\n"},
    // a report in another case is the report: replaced under its own name, no second one beside it
    {"ReportInAnotherCase", {{"VGA256.PCX", Held::Vga256}, {"vga256.Rpt", Held::OldReport}}, "VGA256", "VGA256",
     "vga256.Rpt", {"VGA256.PCX", "vga256.Rpt"}, 0, ""},
    {"ReportVariantIsALink", {{"VGA256.PCX", Held::Vga256}, {"OTHER", Held::OldReport}, {"vga256.rpt", Held::Link, "OTHER"}},
     "VGA256", "VGA256", "", {"OTHER", "VGA256.PCX", "vga256.rpt -> OTHER"}, 1,
     "hdrvue: vga256.rpt: not written: symbolic link\n"},
    {"TwoReportVariants", {{"VGA256.PCX", Held::Vga256}, {"vga256.rpt", Held::OldReport}, {"Vga256.Rpt", Held::OldReport}},
     "VGA256", "VGA256", "", {"VGA256.PCX", "Vga256.Rpt", "vga256.rpt"}, 1,
     "hdrvue: VGA256.RPT: not written: ambiguous: 2 files match ignoring case\n"},
    // the picture under its report's name in another case is never replaced by its report
    {"PictureIsItsReportsVariant", {{"pic.pcx", Held::Vga256}, {"PIC.RPT", Held::HardLink, "pic.pcx"}}, "PIC", "VGA256",
     "", {"PIC.RPT", "pic.pcx"}, 1, "hdrvue: PIC.RPT: not written: it is the picture itself\n"},
    {"PictureNamedAsAReport", {{"x.rpt", Held::Vga256}}, "X.RPT", "VGA256", "", {"x.rpt"}, 1,
     "hdrvue: x.rpt: not written: it is the picture itself\n"},
    // the extension is the name's last part's: a folder may have one of its own, as on DOS
    {"DotInAFolder", {{"disk.1", Held::Folder}, {"disk.1/herc.pcx", Held::Cga2}}, "disk.1/herc", "CGA2",
     "disk.1/herc.rpt", {"disk.1"}, 0, ""},
    {"ThisFolder", {{"VGA256.PCX", Held::Vga256}}, "./VGA256", "VGA256", "VGA256.RPT", {"VGA256.PCX", "VGA256.RPT"}, 0, ""},
    {"FolderAbove", {{"a.b", Held::Folder}, {"VGA256.PCX", Held::Vga256}}, "a.b/../VGA256", "VGA256", "VGA256.RPT",
     {"VGA256.PCX", "VGA256.RPT", "a.b"}, 0, ""},
};

enum class Way { CommandLine, PipedKeys };
class FoundRun : public CommandLineRun, public testing::WithParamInterface<std::tuple<FoundCase, Way>> {
protected:
    bool Make(const Entry& entry) {
        std::string path = Folder + "/" + entry.name;
        switch (entry.held) {
        case Held::Vga256: return CopySample(Folder, "VGA256.PCX", entry.name);
        case Held::Cga2: return CopySample(Folder, "CGA2.PCX", entry.name);
        case Held::OldReport: return bool(std::ofstream(path, std::ios::binary) << "old\r\n");
        case Held::Folder: return mkdir(path.c_str(), 0755) == 0;
        case Held::Fifo: return mkfifo(path.c_str(), 0644) == 0;
        case Held::Link: return symlink(entry.target.c_str(), path.c_str()) == 0;
        case Held::HardLink: return link((Folder + "/" + entry.target).c_str(), path.c_str()) == 0;
        }
        return false;
    }
};

TEST_P(FoundRun, FindsTheOneFileWhateverItsCase) {
    const auto& [found, way] = GetParam();
    for (const Entry& entry : found.folder) ASSERT_TRUE(Make(entry)) << entry.name;
    int status = way == Way::CommandLine ? RunWithoutTerminal(Folder, {found.typed}, "", Folder + ".out", Folder + ".err")
                                         : RunWithoutTerminal(Folder, {}, found.typed + "\r", Folder + ".out", Folder + ".err");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), found.exit_code);
    EXPECT_EQ(FileBytes(Folder + ".err"), found.error);
    std::string lines = found.read == nullptr ? "" : std::string(found.read) == "VGA256" ? Vga256Lines : Cga2Lines;
    if (way == Way::CommandLine) {
        EXPECT_EQ(FileBytes(Folder + ".out"), lines);
    }
    if (!found.report.empty()) {
        EXPECT_EQ(FileBytes(Folder + "/" + found.report), WithCrLf(lines));
    }
    for (const Entry& entry : found.folder) {
        if (entry.held == Held::OldReport && entry.name != found.report) {
            EXPECT_EQ(FileBytes(Folder + "/" + entry.name), "old\r\n") << entry.name;
        }
    }
    EXPECT_EQ(FolderListing(Folder), found.listing);
}

INSTANTIATE_TEST_SUITE_P(Names, FoundRun, testing::Combine(testing::ValuesIn(FoundCases),
                                                           testing::Values(Way::CommandLine, Way::PipedKeys)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Way::CommandLine ? "OnTheCommandLine" : "AtThePrompt");
                         });

// No file a run wrote for one picture is replaced for another: the second picture of a run whose
// report (or PNG) would replace the one the first has just made, in any case and by any path to
// its folder, is refused with a line naming the first, whose files stay. The same picture named
// twice is one picture, and its files are replaced.
struct EarlierFileCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* err;
    std::vector<std::string> listing;
};
const EarlierFileCase EarlierFileCases[] = {
    {"Report", {"PIC.PCX", "pic.gif", "PIC"}, "hdrvue: PIC.RPT: not written: it is the report of PIC.PCX\n",
     {"PIC.PCX", "PIC.RPT", "pic.gif"}},
    {"ReportByAnotherPath", {"PIC.PCX", "./pic.gif", "../FOLDER/PIC.PCX"},
     "hdrvue: ./PIC.RPT: not written: it is the report of PIC.PCX\n", {"PIC.PCX", "PIC.RPT", "pic.gif"}},
    {"Png", {"-p", "PIC.PCX", "pic.gif", "PIC"},
     "hdrvue: PIC.RPT: not written: it is the report of PIC.PCX\nhdrvue: PIC.PNG: not written: it is the PNG of PIC.PCX\n",
     {"PIC.PCX", "PIC.PNG", "PIC.RPT", "pic.gif"}},
};
void PrintTo(const EarlierFileCase& c, std::ostream* out) { *out << c.name; }

class EarlierFileRun : public CommandLineRun, public testing::WithParamInterface<EarlierFileCase> {};

TEST_P(EarlierFileRun, IsAnotherPicturesFile) {
    const EarlierFileCase& c = GetParam();
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", "PIC.PCX"));
    ASSERT_TRUE(CopySample(Folder, "CGA2.PCX", "pic.gif"));
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {  // the test's folder named from the one above it
        if (argument.starts_with("../FOLDER/")) argument = "../" + Folder.substr(Folder.rfind('/') + 1) + argument.substr(9);
    }
    Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(FileBytes(Folder + "/PIC.RPT"), WithCrLf(Vga256Lines));
    EXPECT_EQ(FolderListing(Folder), c.listing);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, EarlierFileRun, testing::ValuesIn(EarlierFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program makes a report in another case while a run goes on: the run, held at a
// picture read from standard input after it has listed the folder and written a report there,
// replaces that report under its own name, as a fresh listing would find it, never a second one;
// with the folder's change watch, and where none can be set.
class AnotherWriterRun : public CommandLineRun, public testing::WithParamInterface<bool> {};

TEST_P(AnotherWriterRun, ReportMadeByAnotherProgramDuringTheRunIsReplaced) {
    if (!GetParam()) PreloadFault(NoChangeWatch, "1");
    ASSERT_TRUE(CopySample(Folder, "CGA2.PCX", "p1.pcx"));
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", "p2999.pcx"));
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"p1", "-", "p2999"}, .piped_input = true,
                                      .output_path = Folder + ".out", .error_path = Folder + ".err"}));
    for (int waited = 0; waited < SessionWaitMs && FileBytes(Folder + "/p1.rpt").empty(); waited += 5) usleep(5000);
    ASSERT_TRUE(std::ofstream(Folder + "/P2999.RPT", std::ios::binary) << "made by another program\r\n");
    SendToProgram(FileBytes(Folder + "/p1.pcx"));
    CloseProgramInput();
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(SessionExitCode(), 0) << FileBytes(Folder + ".err");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"P2999.RPT", "p1.pcx", "p1.rpt", "p2999.pcx"}));
    EXPECT_EQ(FileBytes(Folder + "/P2999.RPT"), WithCrLf(Vga256Lines));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, AnotherWriterRun, testing::Bool(),
                         [](const auto& info) { return info.param ? "Watched" : "Unwatched"; });

// Where no change watch can be set, a picture made by another program within the folder's time
// tick of the run's listing, the folder's time left as it was (as a disk with coarse times
// leaves it), is found all the same: a listing that began within a tick of the folder's time
// proves nothing. The reports go to a folder of their own, so the run itself never changes the
// pictures' folder.
TEST_F(CommandLineRun, UnwatchedPictureMadeWithinTheListingsTickIsFound) {
    PreloadFault(NoChangeWatch, "1");
    std::string reports = Folder + "/out";
    ASSERT_EQ(mkdir(reports.c_str(), 0755), 0);
    ASSERT_TRUE(CopySample(Folder, "CGA2.PCX", "P1.PCX"));
    struct stat listed {};
    ASSERT_EQ(stat(Folder.c_str(), &listed), 0);
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"-o", reports, "p1", "-", "p2999"}, .piped_input = true,
                                      .output_path = Folder + ".out", .error_path = Folder + ".err"}));
    for (int waited = 0; waited < SessionWaitMs && FileBytes(reports + "/P1.RPT").empty(); waited += 5) usleep(5000);
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", "P2999.PCX"));
    const timespec times[2] = {listed.st_atim, listed.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, Folder.c_str(), times, 0), 0);
    SendToProgram(FileBytes(Folder + "/P1.PCX"));
    CloseProgramInput();
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(SessionExitCode(), 0) << FileBytes(Folder + ".err");
    EXPECT_EQ(FileBytes(reports + "/P2999.RPT"), WithCrLf(Vga256Lines));
}

// A file system that itself ignores case (a FAT image made by the test, mounted by the kernel
// where the machine lets the test mount one, else through FUSE with fusefat) finds the same
// files: the picture in small letters read by its name in capitals and shown by the disk's name,
// and the old report in another case replaced under the disk's name, never a second one beside it.
TEST_F(CommandLineRun, CaseIgnoringFileSystemFindsTheSameFiles) {
    std::string image = Folder + ".img", fat = Folder + ".fat";
    std::string make = "mkfs.vfat -C '" + image + "' 1024 >/dev/null 2>&1";
    std::string kernel_mount = "mount -o loop '" + image + "' '" + fat + "' >/dev/null 2>&1";
    std::string fuse_mount = "fusefat -o rw+ '" + image + "' '" + fat + "' >/dev/null 2>&1";
    bool made = mkdir(fat.c_str(), 0755) == 0 && std::system(make.c_str()) == 0;
    bool by_kernel = made && std::system(kernel_mount.c_str()) == 0;
    bool mounted = by_kernel || (made && std::system(fuse_mount.c_str()) == 0);
    if (mounted) {
        // written, not copied: a copy would also set mode bits, which FAT does not keep
        ASSERT_TRUE(std::ofstream(fat + "/vga256.pcx", std::ios::binary) << FileBytes(HDRVUE_SAMPLES "/VGA256.PCX"));
        ASSERT_TRUE(std::ofstream(fat + "/Vga256.Rpt", std::ios::binary) << "old\r\n");
        int status = RunWithoutTerminal(fat, {"VGA256", "vga256"}, "", Folder + ".out", Folder + ".err");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::string shown = "==> vga256.pcx <==\n" + Vga256Lines;
        EXPECT_EQ(FileBytes(Folder + ".out"), shown + "\n" + shown) << "shown as the disk holds it";
        EXPECT_EQ(FileBytes(Folder + ".err"), "");
        EXPECT_EQ(FolderListing(fat), (std::vector<std::string> {"Vga256.Rpt", "vga256.pcx"})) << "kept in the disk's case";
        EXPECT_EQ(FileBytes(fat + "/Vga256.Rpt"), WithCrLf(Vga256Lines));
        std::string unmount = (by_kernel ? "umount '" : "fusermount -u '") + fat + "'";
        EXPECT_EQ(std::system(unmount.c_str()), 0);
    }
    rmdir(fat.c_str());
    std::remove(image.c_str());
    if (!mounted) GTEST_SKIP() << "no FAT file system can be made and mounted here";
}

const std::string Hdrvue = std::string("'") + HDRVUE_PROGRAM + "'";
const char* const SampleNames[] = {"CGA2", "CGA4", "EGALO", "EGA16", "HERC", "VGA16", "VGA256", "RGB24"};

// The JSON records, read by a real parser (jq) and set out as the text report's lines, are the
// text report: every field of every sample, under the same name, and a failing picture among them
// in its place with the same reason as its line on standard error.
TEST_F(CommandLineRun, JsonHoldsTheTextReportsFields) {
    std::string names;
    for (const char* sample : SampleNames) {
        ASSERT_TRUE(CopySample(Folder, std::string(sample) + ".PCX"));
        names += std::string(" ") + sample;
    }
    // every field a value of its own, so that two fields swapped show
    std::string odd = std::string("\x0a\x05\x01\x08\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00", 16) +
                      std::string(48, '\x11') + std::string("\x07\x08\x09\x00", 4) + std::string(60, '\0');
    ASSERT_TRUE(std::ofstream(Folder + "/ODD.PCX", std::ios::binary) << odd);
    names += " ODD NOSUCH";
    std::string as_text = ShellOutput(Folder, Hdrvue + " -n" + names + " 2>/dev/null");
    const char* text_of_json = R"jq('.[] | select(.error == null) | "==> \(.picture) <==", "\"manufacturer\": \(.manufacturer)",
        "Version: \(.version)", "encode_mode: \(.encode_mode)", "Bits Per Pixel: \(.bits_per_pixel)",
        "Upper left corner: \(.x_min)/\(.y_min)", "Lower right corter: \(.x_max)/\(.y_max)", "Planes: \(.planes)",
        "X/Y Resolution: \(.h_res)/\(.v_res)", "Bytes per Line: \(.bytes_per_line)", "pmode: \(.pmode)",
        "Likely graphics mode: \(.guess_text)", ""')jq";
    std::string json_run = Hdrvue + " -n --json" + names + " 2>'" + Folder + ".err'";
    EXPECT_EQ(ShellOutput(Folder, json_run + " | jq -r " + text_of_json), as_text + "\n");
    EXPECT_EQ(FileBytes(Folder + ".err"), "hdrvue: NOSUCH.PCX: cannot open: No such file or directory\n");
    EXPECT_EQ(ShellOutput(Folder, json_run + R"jq( | jq -r '.[] | "\(.picture) \(.report) \(.guess) \(.error)"')jq"),
              "CGA2.PCX null 1 null\nCGA4.PCX null 2 null\nEGALO.PCX null 3 null\nEGA16.PCX null 4 null\n"
              "HERC.PCX null 5 null\nVGA16.PCX null 6 null\nVGA256.PCX null 7 null\nRGB24.PCX null 0 null\n"
              "ODD.PCX null 7 null\nNOSUCH.PCX null null cannot open: No such file or directory\n");
    EXPECT_EQ(ShellOutput(Folder, json_run + " | jq -c '.[9]'"),
              "{\"picture\":\"NOSUCH.PCX\",\"error\":\"cannot open: No such file or directory\"}\n");
    // the palette is the header's 48 bytes from offset 16, as sixteen triples
    std::string palette = FileBytes(Folder + "/CGA4.PCX").substr(16, 48), expected = "16";
    for (char byte : palette) {
        expected += ' ';
        expected += std::to_string(uint8_t(byte));
    }
    EXPECT_EQ(ShellOutput(Folder, json_run + R"jq( | jq -r '.[1].palette | "\(length) \(flatten | map(tostring) | join(" "))"')jq"),
              expected + "\n");
    int status = RunWithoutTerminal(Folder, {"-n", "-j", "NOSUCH"}, "", Folder + ".out", Folder + ".err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

// The report's name when it was written; null, with what failed, when it was not.
TEST_F(CommandLineRun, JsonNamesTheReportWritten) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", "vga256.pcx"));
    ASSERT_TRUE(CopySample(Folder, "CGA2.PCX"));
    ASSERT_TRUE(std::ofstream(Folder + "/CGA2.RPT") << "old\r\n");
    ASSERT_EQ(chmod((Folder + "/CGA2.RPT").c_str(), 0444), 0);
    std::string out = ShellOutput(
        Folder, Hdrvue + R"jq( -j VGA256 CGA2 2>/dev/null | jq -r '.[] | "\(.picture) \(.report) \(.version) \(.error)"')jq");
    EXPECT_EQ(out, "vga256.pcx vga256.rpt 5 null\nCGA2.PCX null 2 not written: read-only file\n");
    EXPECT_EQ(FileBytes(Folder + "/vga256.rpt"), WithCrLf(Vga256Lines));
}

// Names are shown as messages show them, so that no two names read back the same: quotes and
// letters beyond ASCII as they are, a backslash doubled, a byte that is not UTF-8 as \xHH (the
// JSON stays valid).
TEST_F(CommandLineRun, JsonNamesAreShownAsMessagesShowThem) {
    const std::string odd = "q\"b\\c\xc3\xa9\xc3\x9f";  // q"b\cés
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", odd + ".PCX"));
    int status = RunWithoutTerminal(Folder, {"-n", "--json", odd, "\xe9", "\\xe9"}, "", Folder + ".out", Folder + ".err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ShellOutput(Folder, "jq -r '.[] | .picture, .error' '" + Folder + ".out'"),
              "q\"b\\\\c\xc3\xa9\xc3\x9f.PCX\nnull\n"
              "\\xe9\nname refused: not a UTF-8 name\n"
              "\\\\xe9.PCX\ncannot open: No such file or directory\n");
}

// DEL is a control, shown as the message shows it.
TEST_F(CommandLineRun, JsonEscapesDelete) {
    Outcome outcome = Run({"-n", "--json", "A\x7f"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "[\n  {\"picture\": \"A\\\\x7f\", \"error\": \"name refused: it holds a control character\"}\n]\n");
    EXPECT_EQ(outcome.err, "hdrvue: A\\x7f: name refused: it holds a control character\n");
}

// "-" reads the header from standard input, a pipe (given in pieces) or a file; it is printed
// under the name "-", and no report is written, as input has no folder.
TEST_F(CommandLineRun, DashReadsStandardInput) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", "PIC"));
    ASSERT_TRUE(CopySample(Folder, "CGA2.PCX"));
    EXPECT_EQ(ShellOutput(Folder, Hdrvue + " - < PIC"), Vga256Lines);
    EXPECT_EQ(ShellOutput(Folder, "{ head -c 5 PIC; sleep 0.2; tail -c +6 PIC; } | " + Hdrvue + " CGA2 -"),
              std::string("==> CGA2.PCX <==\n") + Cga2Lines + "\n==> - <==\n" + Vga256Lines);
    EXPECT_EQ(ShellOutput(Folder, Hdrvue + " -j - < PIC | jq -r '.[0] | \"\\(.picture) \\(.report) \\(.version)\"'"),
              "- null 5\n");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"CGA2.PCX", "CGA2.RPT", "PIC"}));
}

// A file whose first byte is not the PCX maker's, or that is shorter than a header, is no PCX
// picture: on the command line a failure like an unreadable picture (nothing printed, no report),
// said as --check and the page say it; at the prompt it is reported as its header stands (zero
// where the file ends), as ever.
struct NotPcxCase {
    const char* name;
    std::string bytes;
    const char* reason;
};
void PrintTo(const NotPcxCase& not_pcx, std::ostream* out) { *out << not_pcx.name; }
const NotPcxCase NotPcxCases[] = {
    {"Empty", "", "not a PCX picture (empty file)"},
    {"Text", "hello\n", "not a PCX picture (first byte 104)"},
    {"FirstByteZero", std::string(128, '\0'), "not a PCX picture (first byte 0)"},
    {"FirstByteNine", "\x09\x05\x01\x08", "not a PCX picture (first byte 9)"},
    {"FirstByteEleven", "\x0b\x05\x01\x08", "not a PCX picture (first byte 11)"},
    {"LineFeedOnly", "\n", "not a PCX picture (shorter than its 128-byte header)"},
    {"HeaderCut", "\x0a\x05\x01\x08" + std::string(123, '\0'), "not a PCX picture (shorter than its 128-byte header)"},
};

class NotPcxRun : public CommandLineRun, public testing::WithParamInterface<NotPcxCase> {};

TEST_P(NotPcxRun, FailsOnTheCommandLineOnly) {
    ASSERT_TRUE(std::ofstream(Folder + "/NOTPCX.PCX", std::ios::binary) << GetParam().bytes);
    Outcome outcome = Run({"notpcx"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, std::string("hdrvue: NOTPCX.PCX: ") + GetParam().reason + "\n");
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"NOTPCX.PCX"});
    EXPECT_EQ(ShellOutput(Folder, Hdrvue + " -j notpcx 2>/dev/null | jq -r '.[0].error'"), GetParam().reason + std::string("\n"));
    int status = RunWithoutTerminal(Folder, {}, "notpcx\r", Folder + ".out", Folder + ".err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string report = FileBytes(Folder + "/NOTPCX.RPT");
    EXPECT_EQ(report.substr(0, report.find('\r')), "\"manufacturer\": " + std::to_string(uint8_t(GetParam().bytes[0])))
        << report;
}

INSTANTIATE_TEST_SUITE_P(CommandLine, NotPcxRun, testing::ValuesIn(NotPcxCases),
                         [](const testing::TestParamInfo<NotPcxCase>& info) { return info.param.name; });

}  // namespace
