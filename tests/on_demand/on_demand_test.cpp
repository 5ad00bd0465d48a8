// libpng and nettle opened when a PNG is written or a digest made: the program itself names
// neither, and where one cannot be opened, the run says why in one line and fails as its caller
// fails without it.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "support/command_line_run.h"
#include "support/faults.h"
#include "support/scratch.h"

// The program's dynamic section names no libpng, zlib or nettle, so none is mapped at its
// start; nor the maths library, where the C++ library is linked in (as the sanitizers' build does
// not).
TEST(OnDemand, ProgramNamesNoLibraryItOpensOnDemand) {
    FILE* section = popen("readelf -d '" HDRVUE_PROGRAM "'", "r");
    ASSERT_NE(section, nullptr);
    std::string needed;
    char bytes[512];
    while (std::fgets(bytes, sizeof bytes, section) != nullptr) {
        std::string line = bytes;
        if (line.find("(NEEDED)") != std::string::npos) needed += line.substr(line.find('[') + 1, line.find(']') - line.find('[') - 1) + " ";
    }
    pclose(section);
    for (const char* library : {"libpng", "libz.", "libnettle"}) EXPECT_EQ(needed.find(library), std::string::npos) << needed;
    if (needed.find("libstdc++") == std::string::npos) {
        EXPECT_EQ(needed.find("libm."), std::string::npos) << needed;
    }
}

// Each library missing: what the run says first, and what it leaves in the folder.
struct MissingCase {
    const char* name;
    const char* soname;
    std::vector<std::string> arguments;
    std::string first_line;
    std::vector<std::string> listing;
};
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }
const MissingCase MissingCases[] = {
    {"Libpng", HDRVUE_LIBPNG_SONAME, {"-p", "VGA256"}, "hdrvue: cannot write PNG: " HDRVUE_LIBPNG_SONAME " is not there",
     {"VGA256.PCX", "VGA256.RPT"}},  // the report written, the PNG not
    {"Nettle", HDRVUE_NETTLE_SONAME, {"-n", "--checksum", "sha256", "VGA256"},
     "hdrvue: cannot make digests: " HDRVUE_NETTLE_SONAME " is not there", {"VGA256.PCX"}},
};
class LibraryMissing : public CommandLineRun, public testing::WithParamInterface<MissingCase> {};

TEST_P(LibraryMissing, RunSaysWhyAndFails) {
    const MissingCase& c = GetParam();
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    PreloadFault(NoLibrary, c.soname);
    Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), c.first_line) << outcome.err;
    EXPECT_EQ(FolderListing(Folder), c.listing);
}

INSTANTIATE_TEST_SUITE_P(OnDemand, LibraryMissing, testing::ValuesIn(MissingCases),
                         [](const auto& info) { return std::string(info.param.name); });
