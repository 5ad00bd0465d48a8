// The sample pictures that come with hdrvue: each header makes the report guess the display mode
// the picture is named after, the checked-in files are exactly what tools/makesamples writes,
// and an independent PCX reader (netpbm's pcxtoppm) decodes each into the picture drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "report/pcx_report.h"
#include "support/sample_reports.h"
#include "support/pictures.h"
#include "support/programs.h"
#include "support/scratch.h"

namespace {

// A pixel of the decoded picture and the colour the generator drew there.
struct Probe {
    unsigned x, y;
    uint8_t red, green, blue;
};

struct SampleCase {
    const char* file_name;
    ModeGuess guess;
    unsigned width, height;
    Probe inside, right;  // a pixel inside the picture, and one in its last column
};

// The colours are those of the palettes the pictures carry: the EGA sixteen (0, 85, 170, 255
// steps), the bright second CGA palette, a red-green gradient for 256 colours.
const SampleCase SampleCases[] = {
    // 16-pixel checker, black at the top left: (17, 3) is in the second square, white
    {"CGA2.PCX", 1, 160, 96, {17, 3, 255, 255, 255}, {159, 95, 0, 0, 0}},
    // bands 42 wide of black, cyan, magenta, white: x 42 is the third pixel of its byte
    {"CGA4.PCX", 2, 160, 100, {42, 50, 85, 255, 255}, {159, 99, 255, 255, 255}},
    // packed two pixels a byte, bands 9 wide: x 63 is colour 7, grey, beside 6 in its byte
    {"EGALO.PCX", 3, 144, 80, {63, 50, 170, 170, 170}, {143, 79, 255, 255, 255}},
    // four bit planes, bands 8 lines high: y 100 is colour 12, light red
    {"EGA16.PCX", 4, 256, 128, {100, 100, 255, 85, 85}, {255, 127, 255, 255, 255}},
    // white frame 4 wide (half a byte) and a white cross on black
    {"HERC.PCX", 5, 256, 128, {20, 20, 0, 0, 0}, {255, 30, 255, 255, 255}},
    // colour (x / 24 + y / 24) % 16: (30, 50) is 3, cyan; the corner 7 + 3, light green
    {"VGA16.PCX", 6, 192, 96, {30, 50, 0, 170, 170}, {191, 95, 85, 255, 85}},
    // index (y / 4) * 16 + x / 16, red 17 * (index % 16), green 17 * (index / 16), blue 255 - red
    {"VGA256.PCX", 7, 256, 64, {40, 20, 34, 85, 221}, {255, 63, 255, 255, 0}},
    // 322 bytes a line is too many for VGA: bars 46 wide, shade 255 - 8 * (y / 4)
    {"RGB24.PCX", 0, 322, 64, {60, 10, 239, 239, 0}, {321, 63, 0, 0, 135}},
};

void PrintTo(const SampleCase& sample, std::ostream* out) { *out << sample.file_name; }

std::string SampleName(const testing::TestParamInfo<SampleCase>& info) {
    std::string name = info.param.file_name;
    return name.substr(0, name.find('.'));
}

std::string DescribePixel(const RgbImage& ppm, unsigned x, unsigned y) {
    const uint8_t* rgb = &ppm.bytes[(size_t{y} * unsigned(ppm.width) + x) * 3];
    return std::to_string(rgb[0]) + "/" + std::to_string(rgb[1]) + "/" + std::to_string(rgb[2]);
}

std::string DescribeProbe(const Probe& probe) {
    return std::to_string(probe.red) + "/" + std::to_string(probe.green) + "/" +
           std::to_string(probe.blue);
}

std::set<std::string> PictureFiles(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".PCX") names.insert(entry.path().filename().string());
    return names;
}

class SampleTest : public testing::TestWithParam<SampleCase> {
protected:
    // The generator runs once, into a fresh directory, for the whole suite.
    static void SetUpTestSuite() {
        Scratch = MakeScratchFolder();
        if (Scratch.empty() || !std::filesystem::create_directory(Scratch + "/made")) return;
        GeneratorStatus = RunProgram({HDRVUE_MAKESAMPLES, Scratch + "/made"}, Scratch + "/out",
                                     Scratch + "/err");
    }
    static void TearDownTestSuite() {
        RemoveScratchFolder(Scratch);
    }
    void SetUp() override { ResetMachine(); }  // the header is read through the emulated DOS

    static std::string Sample() { return std::string(HDRVUE_SAMPLES) + "/" + GetParam().file_name; }
    static std::string Scratch;  // the suite's temporary directory
    static int GeneratorStatus;  // exit status of the generator run into Scratch/made
};
std::string SampleTest::Scratch;
int SampleTest::GeneratorStatus = -1;

// The table of the samples' reports, which the other tests read, holds one for each sample.
TEST(SampleReports, OneForEverySample) {
    std::set<std::string> tabled;
    for (const std::string& name : SampleNames()) tabled.insert(name + ".PCX");
    EXPECT_EQ(tabled, PictureFiles(HDRVUE_SAMPLES));
    EXPECT_EQ(SampleReport("CGA2").size(), SampleReport("CGA2", "\r\n").size() - 11) << "eleven lines";
}

TEST_P(SampleTest, HeaderGuessNamesItsMode) {
    PcxHeader header{};
    std::string found;
    size_t bytes = 0;
    ASSERT_TRUE(ReadPcxHeader({.name = Sample()}, header, found, bytes)) << Sample();
    EXPECT_EQ(header.manufacturer, 0x0A);
    EXPECT_EQ(header.x_max - header.x_min + 1u, GetParam().width);
    EXPECT_EQ(header.y_max - header.y_min + 1u, GetParam().height);
    EXPECT_EQ(header.bytes_per_line % 2, 0) << "scan lines are kept on 16-bit words";
    EXPECT_GE(header.bytes_per_line * 8u, GetParam().width * header.bits_per_pixel);
    EXPECT_EQ(GuessMode(header), GetParam().guess);
}

TEST_P(SampleTest, MatchesWhatTheGeneratorMakes) {
    ASSERT_FALSE(Scratch.empty()) << "no temporary directory";
    ASSERT_EQ(GeneratorStatus, 0) << FileBytes(Scratch + "/err");
    std::string checked_in = FileBytes(Sample());
    ASSERT_FALSE(checked_in.empty()) << Sample();
    EXPECT_TRUE(checked_in == FileBytes(Scratch + "/made/" + GetParam().file_name))
        << GetParam().file_name << " differs from what tools/makesamples makes now";
}

TEST_P(SampleTest, DecodesWithAnIndependentReader) {
    if (!OnPath("pcxtoppm")) GTEST_SKIP() << "pcxtoppm (netpbm) is not on the PATH";
    ASSERT_FALSE(Scratch.empty()) << "no temporary directory";
    std::string image = Scratch + "/" + GetParam().file_name + ".ppm";
    std::string errors = Scratch + "/" + GetParam().file_name + ".err";
    ASSERT_EQ(RunProgram({"pcxtoppm", Sample()}, image, errors), 0) << FileBytes(errors);
    EXPECT_EQ(FileBytes(errors), "") << "pcxtoppm complained";  // it prints nothing on a good file
    RgbImage ppm = ReadPpm(image);
    ASSERT_EQ(unsigned(ppm.width), GetParam().width);
    ASSERT_EQ(unsigned(ppm.height), GetParam().height);
    for (const Probe& probe : {GetParam().inside, GetParam().right})
        EXPECT_EQ(DescribePixel(ppm, probe.x, probe.y), DescribeProbe(probe))
            << "pixel (" << probe.x << ", " << probe.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest, testing::ValuesIn(SampleCases), SampleName);

// A stale picture left in samples/, or one the generator makes that is not checked in.
TEST(SampleSet, GeneratorMakesExactlyTheCheckedInPictures) {
    std::string scratch = MakeScratchFolder();
    ASSERT_FALSE(scratch.empty());
    ASSERT_EQ(RunProgram({HDRVUE_MAKESAMPLES, scratch}, scratch + "/out", scratch + "/err"), 0);
    std::set<std::string> listed;
    for (const SampleCase& sample : SampleCases) listed.insert(sample.file_name);
    EXPECT_EQ(PictureFiles(HDRVUE_SAMPLES), listed);
    EXPECT_EQ(PictureFiles(scratch), listed);
    RemoveScratchFolder(scratch);
}

// The generator's exit status tells a wrong call from a directory it cannot write into.
TEST(SampleSet, GeneratorExitStatusSaysWhatWentWrong) {
    std::string scratch = MakeScratchFolder();
    ASSERT_FALSE(scratch.empty());
    std::string out = scratch + "/out", err = scratch + "/err";
    EXPECT_EQ(RunProgram({HDRVUE_MAKESAMPLES}, out, err), 2) << "no directory given";
    EXPECT_NE(FileBytes(err).find("usage"), std::string::npos);
    EXPECT_EQ(RunProgram({HDRVUE_MAKESAMPLES, scratch + "/missing"}, out, err), 1)
        << "the directory does not exist";
    EXPECT_NE(FileBytes(err), "");
    RemoveScratchFolder(scratch);
}

}  // namespace
