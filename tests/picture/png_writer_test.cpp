// The PNG writer: pictures of every kind written as PNG, read back by an independent reader
// (Pillow) and compared with the decode, palette and pixel aspect included; a damaged picture
// and a full disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "picture/pcx_generator.h"
#include "picture/pcx_picture.h"
#include "picture/png_writer.h"
#include "support/programs.h"
#include "support/scratch.h"

namespace {

// Decodes file and writes it as PNG to path; the decoded rows, none when it is no picture.
std::vector<uint8_t> WritePng(const std::vector<uint8_t>& file, const std::string& path,
                              PixelAspect aspect, PcxPicture& picture, bool& written) {
    written = false;
    EXPECT_EQ(OpenPcxPicture(file.data(), file.size(), picture), "");
    FILE* out = picture.width ? std::fopen(path.c_str(), "wb") : nullptr;
    if (!out) return {};
    PngWriter writer;
    written = StartPng(writer, out, picture, aspect);
    std::vector<uint8_t> pixels, row(size_t(picture.width) * picture.channels);
    while (DecodePcxRow(picture, row.data())) {
        written = WritePngRow(writer, row.data()) && written;
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    written = FinishPng(writer, out) && written;
    std::fclose(out);
    return pixels;
}

struct PngCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* mode;  // as Pillow names what it reads
    PixelAspect aspect;
};

PcxOptions Triples() {
    PcxOptions options;
    options.palette = DistinctTriples();
    return options;
}

const PngCase PngCases[] = {
    {"TwoColours", MakePcx(MakeSource(21, 5, 1, 1), Triples()), "P", SquarePixels},           // 1-bit indices
    {"CgaFourColours", MakePcx(MakeSource(11, 4, 2, 1), {}), "P", {5, 6}},         // 2-bit, 320x200's aspect
    {"EightColours", MakePcx(MakeSource(9, 4, 1, 3), Triples()), "P", SquarePixels},         // 4-bit, 8 entries
    {"SixteenColours", MakePcx(MakeSource(13, 4, 4, 1), Triples()), "P", {35, 48}},
    {"VgaColours", MakePcx(MakeSource(30, 6, 8, 1), {.after_raster = VgaPalette()}), "P", {5, 6}},
    {"Rgb", MakePcx(MakeSource(17, 3, 8, 3), {}), "RGB", SquarePixels},
    {"Rgba", MakePcx(MakeSource(17, 3, 8, 4), {}), "RGBA", SquarePixels},
};

void PrintTo(const PngCase& png_case, std::ostream* out) { *out << png_case.name; }

class PngTest : public testing::TestWithParam<PngCase> {
protected:
    void SetUp() override { Scratch = MakeScratchFolder(); }
    void TearDown() override { RemoveScratchFolder(Scratch); }
    std::string Scratch;  // the PNG and what Pillow read of it
};

TEST_P(PngTest, ReadsBackAsDecoded) {
    ASSERT_FALSE(Scratch.empty());
    std::string png = Scratch + "/picture.png";
    PcxPicture picture;
    bool written = false;
    std::vector<uint8_t> pixels = WritePng(GetParam().file, png, GetParam().aspect, picture, written);
    ASSERT_TRUE(written);
    std::string failure;
    PillowPng back = ReadWithPillow(png, failure);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(back.mode, GetParam().mode);
    EXPECT_EQ(back.width, picture.width);
    EXPECT_EQ(back.height, picture.height);
    // pHYs counts pixels a unit, so a pixel 5 wide and 6 high is 6 to the unit across, 5 down;
    // a square pixel has no chunk
    PixelAspect aspect = GetParam().aspect;
    bool square = aspect.num == aspect.den;
    EXPECT_EQ(back.aspect_x, square ? 0 : unsigned(aspect.den));
    EXPECT_EQ(back.aspect_y, square ? 0 : unsigned(aspect.num));
    EXPECT_TRUE(back.pixels == pixels) << "the pixels read back differ from the decode";
    if (picture.channels != 1) return;
    ASSERT_GE(back.palette.size(), picture.colours * 3);
    EXPECT_TRUE(std::equal(back.palette.begin(), back.palette.begin() + picture.colours * 3,
                           &picture.palette[0][0]))
        << "the PNG's palette differs from the picture's";
}

INSTANTIATE_TEST_SUITE_P(Picture, PngTest, testing::ValuesIn(PngCases),
                         [](const testing::TestParamInfo<PngCase>& info) { return info.param.name; });

// A damaged picture is written as far as it decoded; the rows it lacks are colour 0.
TEST(PngDamaged, WrittenAsFarAsDecoded) {
    std::string scratch = MakeScratchFolder();
    ASSERT_FALSE(scratch.empty());
    std::vector<uint8_t> file = MakePcx(MakeSource(8, 6, 8, 3), {.runs = RunStyle::Pairs});
    file.resize(PcxHeaderSize + 48 * 2 + 7);  // two lines (three planes of 8 bytes, as pairs) and a piece
    PcxPicture picture;
    bool written = false;
    std::vector<uint8_t> pixels = WritePng(file, scratch + "/cut.png", {}, picture, written);
    EXPECT_TRUE(written);
    ASSERT_EQ(picture.rows_decoded, 2u);
    std::string failure;
    PillowPng back = ReadWithPillow(scratch + "/cut.png", failure);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(back.height, 6u);
    std::vector<uint8_t> expected = pixels;
    expected.resize(size_t(8) * 3 * 6, 0);
    EXPECT_TRUE(back.pixels == expected);
    RemoveScratchFolder(scratch);
}

// A disk with no room: the writer says so instead of pretending.
TEST(PngFullDisk, ReportsTheFailedWrite) {
    PcxPicture picture;
    bool written = true;
    WritePng(MakePcx(MakeSource(200, 100, 8, 3), {}), "/dev/full", {}, picture, written);
    ASSERT_EQ(picture.width, 200u);
    EXPECT_FALSE(written);
}

}  // namespace
