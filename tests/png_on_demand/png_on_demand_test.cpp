// libpng opened when a PNG is written: the program itself names no libpng, and where the library
// cannot be opened, --png fails as a write does, with one line that says why.
#include <gtest/gtest.h>
#include <png.h>
#include <cstdio>
#include <string>
#include "support/command_line_run.h"
#include "support/faults.h"
#include "support/scratch.h"

// The program's dynamic section names no libpng or zlib, so neither is mapped at its start; nor
// the maths library, where the C++ library is linked in (as the sanitizers' build does not).
TEST(PngOnDemand, ProgramNeedsNoPngLibrary) {
    FILE* section = popen("readelf -d '" HDRVUE_PROGRAM "'", "r");
    ASSERT_NE(section, nullptr);
    std::string needed, line;
    char bytes[512];
    while (std::fgets(bytes, sizeof bytes, section) != nullptr) {
        line = bytes;
        if (line.find("(NEEDED)") != std::string::npos) needed += line.substr(line.find('[') + 1, line.find(']') - line.find('[') - 1) + " ";
    }
    pclose(section);
    EXPECT_EQ(needed.find("libpng"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("libz"), std::string::npos) << needed;
    if (needed.find("libstdc++") == std::string::npos) {
        EXPECT_EQ(needed.find("libm."), std::string::npos) << needed;
    }
}

class PngLibraryMissing : public CommandLineRun {};

TEST_F(PngLibraryMissing, PngIsNotWrittenAndTheRunSaysWhy) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    PreloadFault(NoLibrary, "libpng" + std::to_string(PNG_LIBPNG_VER_DLLNUM) + ".so." + std::to_string(PNG_LIBPNG_VER_SONUM));
    Outcome outcome = Run({"-p", "VGA256"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), "hdrvue: cannot write PNG: libpng is not there\n");
    EXPECT_NE(outcome.err.find("VGA256.PNG: not written"), std::string::npos) << outcome.err;
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"VGA256.PCX", "VGA256.RPT"}));
}
