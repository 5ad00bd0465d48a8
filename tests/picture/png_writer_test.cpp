// The PNG writer: pictures of every kind written as PNG, read back by an independent reader
// (Pillow) and compared with the decode, palette and pixel aspect included, as they are and as
// square blocks; a palette index made transparent; each row's filter as zlib unpacks it; a
// damaged picture and a full disk.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "picture/pcx_header.h"

#include "picture/pcx_generator.h"
#include "picture/pcx_picture.h"
#include "picture/png_writer.h"
#include "support/programs.h"
#include "support/scratch.h"

namespace {

// Decodes file and writes it as PNG to path; the decoded rows, none when it is no picture.
std::vector<uint8_t> WritePng(const std::vector<uint8_t>& file, const std::string& path,
                              PixelAspect aspect, PcxPicture& picture, bool& written,
                              const PngChoices& choices = {}) {
    written = false;
    EXPECT_EQ(OpenPcxPicture(file.data(), file.size(), picture), "");
    FILE* out = picture.width ? std::fopen(path.c_str(), "wb") : nullptr;
    if (!out) return {};
    PngWriter writer;
    written = StartPng(writer, out, picture, aspect, choices);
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

class PngScratch : public testing::Test {
protected:
    void SetUp() override { Scratch = MakeScratchFolder(); }
    void TearDown() override { RemoveScratchFolder(Scratch); }
    std::string Scratch;  // the PNG and what Pillow read of it
};

class PngTest : public PngScratch, public testing::WithParamInterface<PngCase> {};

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

// The picture's pixels as square blocks of block.width x block.height, row after row.
std::vector<uint8_t> AsBlocks(const std::vector<uint8_t>& pixels, unsigned width, unsigned channels, PixelBlock block) {
    std::vector<uint8_t> blocks;
    size_t row_bytes = size_t(width) * channels;
    for (size_t row = 0; row < pixels.size(); row += row_bytes)
        for (unsigned down = 0; down < block.height; down++)
            for (size_t pixel = row; pixel < row + row_bytes; pixel += channels)
                for (unsigned across = 0; across < block.width; across++)
                    blocks.insert(blocks.end(), pixels.begin() + std::ptrdiff_t(pixel),
                                  pixels.begin() + std::ptrdiff_t(pixel + channels));
    return blocks;
}

// A damaged picture is written as far as it decoded; the rows it lacks are colour 0, as square
// blocks too (each missing row a block high).
TEST(PngDamaged, WrittenAsFarAsDecoded) {
    std::string scratch = MakeScratchFolder();
    ASSERT_FALSE(scratch.empty());
    std::vector<uint8_t> file = MakePcx(MakeSource(8, 6, 8, 3), {.runs = RunStyle::Pairs});
    file.resize(PcxHeaderSize + 48 * 2 + 7);  // two lines (three planes of 8 bytes, as pairs) and a piece
    for (bool square : {false, true}) {
        SCOPED_TRACE(square ? "as 5x6 blocks" : "as it is");
        PcxPicture picture;
        bool written = false;
        std::vector<uint8_t> pixels = WritePng(file, scratch + "/cut.png", {5, 6}, picture, written, {.square_blocks = square});
        EXPECT_TRUE(written);
        ASSERT_EQ(picture.rows_decoded, 2u);
        std::string failure;
        PillowPng back = ReadWithPillow(scratch + "/cut.png", failure);
        ASSERT_EQ(failure, "");
        PixelBlock block = square ? PixelBlock{5, 6} : PixelBlock{};
        ASSERT_EQ(back.height, 6u * block.height);
        pixels.resize(size_t(8) * 3 * 6, 0);
        EXPECT_TRUE(back.pixels == AsBlocks(pixels, 8, 3, block));
    }
    RemoveScratchFolder(scratch);
}

// Each mode's pixel shape and the block of fewest square pixels within 4% of it, either way
// (320x200 at 5:6 becomes 1600x1200).
struct BlockCase {
    ModeGuess mode;
    PixelAspect aspect;  // the mode's pixel, as its table gives it
    PixelBlock block;
};
const BlockCase BlockCases[] = {
    {0, {1, 1}, {1, 1}},    // unknown: square, written as it is
    {1, {5, 12}, {3, 7}},   // CGA 640x200: 2.9% wide; 2x5 would be 4.2% narrow
    {2, {5, 6}, {5, 6}},    // CGA 320x200: exact; 4x5 would be 4.2% narrow
    {3, {5, 6}, {5, 6}},    // EGA 320x200
    {4, {35, 48}, {3, 4}},  // EGA 640x350: 2.9% wide; 2x3 would be 9.4% narrow
    {5, {29, 45}, {2, 3}},  // Hercules 720x348: 3.4% wide
    {6, {1, 1}, {1, 1}},    // VGA 640x480: square
    {7, {5, 6}, {5, 6}},    // VGA 320x200
};

TEST(SquareBlock, EachModeTakesTheSmallestBlockOfItsShape) {
    for (const BlockCase& mode : BlockCases) {
        SCOPED_TRACE(std::string(ModeText(mode.mode)));
        PixelAspect aspect = ModeAspect(mode.mode);
        ASSERT_EQ(aspect.num, mode.aspect.num);
        ASSERT_EQ(aspect.den, mode.aspect.den);
        PixelBlock block = SquareBlock(aspect);
        EXPECT_EQ(block.width, mode.block.width);
        EXPECT_EQ(block.height, mode.block.height);
    }
}

// Pictures written as square blocks, read back by Pillow: each pixel its block, sharp, the
// palette kept, and no pHYs, whose pixels are square.
struct SquareCase {
    const char* name;
    std::vector<uint8_t> file;
    PixelAspect aspect;
    PixelBlock block;
};

const SquareCase SquareCases[] = {
    {"CgaFourColours", MakePcx(MakeSource(11, 4, 2, 1), {}), {5, 6}, {5, 6}},   // indices widened, then packed
    {"SixteenColours", MakePcx(MakeSource(13, 4, 4, 1), Triples()), {35, 48}, {3, 4}},
    {"VgaColours", MakePcx(MakeSource(30, 6, 8, 1), {.after_raster = VgaPalette()}), {5, 12}, {3, 7}},
    {"Rgb", MakePcx(MakeSource(17, 3, 8, 3), {}), {29, 45}, {2, 3}},
    {"Rgba", MakePcx(MakeSource(7, 3, 8, 4), {}), {5, 6}, {5, 6}},
    {"SquarePixels", MakePcx(MakeSource(9, 4, 8, 3), {}), SquarePixels, {1, 1}},  // as they are
};

void PrintTo(const SquareCase& square_case, std::ostream* out) { *out << square_case.name; }

class PngSquareTest : public PngScratch, public testing::WithParamInterface<SquareCase> {};

TEST_P(PngSquareTest, EachPixelIsItsBlock) {
    ASSERT_FALSE(Scratch.empty());
    const SquareCase& square = GetParam();
    std::string png = Scratch + "/square.png";
    PcxPicture picture;
    bool written = false;
    std::vector<uint8_t> pixels = WritePng(square.file, png, square.aspect, picture, written, {.square_blocks = true});
    ASSERT_TRUE(written);
    std::string failure;
    PillowPng back = ReadWithPillow(png, failure);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(back.width, picture.width * square.block.width);
    EXPECT_EQ(back.height, picture.height * square.block.height);
    EXPECT_EQ(back.aspect_x, 0u);
    EXPECT_EQ(back.aspect_y, 0u);
    EXPECT_TRUE(back.pixels == AsBlocks(pixels, picture.width, picture.channels, square.block));
    if (picture.channels == 1) {
        EXPECT_TRUE(std::equal(&picture.palette[0][0], &picture.palette[0][0] + picture.colours * 3, back.palette.begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(Picture, PngSquareTest, testing::ValuesIn(SquareCases),
                         [](const testing::TestParamInfo<SquareCase>& info) { return info.param.name; });

// A palette index made transparent, read back by Pillow: its tRNS as Pillow names it (the index,
// or None) and each pixel's alpha once converted to RGBA.
struct PillowAlpha {
    std::string transparency;
    std::vector<uint8_t> alpha;
};

PillowAlpha ReadAlphaWithPillow(const std::string& png, std::string& failure) {
    static const char AlphaReader[] =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1]); im.load()\n"
        "sys.stdout.buffer.write(('%s\\n' % (im.info.get('transparency'),)).encode()"
        " + im.convert('RGBA').tobytes()[3::4])\n";
    PillowAlpha back;
    if (RunProgram({"/usr/bin/python3", "-c", AlphaReader, png}, png + ".out", png + ".err") != 0) {
        failure = FileBytes(png + ".err");
        return back;
    }
    std::string bytes = FileBytes(png + ".out");
    size_t line_end = bytes.find('\n');
    back.transparency = bytes.substr(0, line_end);
    back.alpha.assign(bytes.begin() + std::ptrdiff_t(line_end + 1), bytes.end());
    return back;
}

struct TransparentCase {
    const char* name;
    std::vector<uint8_t> file;
    int index;
    TransparentFit fit;
};

const TransparentCase TransparentCases[] = {
    {"FirstOfTwo", MakePcx(MakeSource(21, 5, 1, 1), Triples()), 0, TransparentFit::Fits},
    {"LastOfSixteen", MakePcx(MakeSource(40, 8, 4, 1), Triples()), 15, TransparentFit::Fits},
    {"OneOfTheVgaColours", MakePcx(MakeSource(30, 6, 8, 1), {.after_raster = VgaPalette()}), 21, TransparentFit::Fits},
    {"OneOfTheGreys", MakePcx(MakeSource(30, 6, 8, 1), {}), 21, TransparentFit::Fits},  // no palette: 256 greys
    {"PastSixteen", MakePcx(MakeSource(13, 4, 4, 1), Triples()), 16, TransparentFit::BeyondPalette},
    {"PastEight", MakePcx(MakeSource(9, 4, 1, 3), Triples()), 8, TransparentFit::BeyondPalette},  // a 4-bit PNG, 8 colours
    {"Rgb", MakePcx(MakeSource(17, 3, 8, 3), {}), 0, TransparentFit::NoPalette},
};

void PrintTo(const TransparentCase& transparent_case, std::ostream* out) { *out << transparent_case.name; }

class PngTransparentTest : public PngScratch, public testing::WithParamInterface<TransparentCase> {};

TEST_P(PngTransparentTest, OnlyThatIndexIsClear) {
    ASSERT_FALSE(Scratch.empty());
    const TransparentCase& clear = GetParam();
    std::string png = Scratch + "/clear.png";
    PcxPicture picture;
    bool written = false;
    std::vector<uint8_t> pixels = WritePng(clear.file, png, SquarePixels, picture, written, {.transparent = clear.index});
    ASSERT_TRUE(written);
    EXPECT_EQ(FitTransparent(picture, clear.index), clear.fit);
    std::string failure;
    PillowAlpha back = ReadAlphaWithPillow(png, failure);
    ASSERT_EQ(failure, "");
    bool fits = clear.fit == TransparentFit::Fits;
    EXPECT_EQ(back.transparency, fits ? std::to_string(clear.index) : "None");
    ASSERT_EQ(back.alpha.size(), size_t(picture.width) * picture.height);
    std::vector<uint8_t> expected(back.alpha.size(), 255);
    for (size_t at = 0; fits && at < expected.size(); at++)
        if (pixels[at] == clear.index) expected[at] = 0;
    if (fits) {
        ASSERT_NE(std::count(expected.begin(), expected.end(), 0), 0) << "the picture lacks the index";
    }
    EXPECT_TRUE(back.alpha == expected);
}

INSTANTIATE_TEST_SUITE_P(Picture, PngTransparentTest, testing::ValuesIn(TransparentCases),
                         [](const testing::TestParamInfo<TransparentCase>& info) { return info.param.name; });

// The filter byte that begins each row of a PNG's image data, as zlib unpacks it; none when the
// file is no whole PNG.
std::vector<uint8_t> RowFilters(const std::string& path, size_t row_bytes, unsigned rows) {
    std::string file = FileBytes(path), packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        size_t length = size_t(uint8_t(file[at])) << 24 | size_t(uint8_t(file[at + 1])) << 16 |
                        size_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]);
        if (file.compare(at + 4, 4, "IDAT") == 0) packed += file.substr(at + 8, length);
        at += 12 + length;
    }
    std::vector<uint8_t> data((row_bytes + 1) * rows), filters;
    uLongf size = data.size();
    if (uncompress(data.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
        size != data.size())
        return {};
    for (unsigned row = 0; row < rows; row++) filters.push_back(data[row * (row_bytes + 1)]);
    return filters;
}

// Rows of noise, and rows that are the row above plus a constant, whose difference from it (Up)
// is one run: Up for those; for the noise and for a row repeated as it is, None where the bytes
// are palette indices and Paeth where they are colours. The first row's filter is libpng's.
TEST(PngFilters, UpWhereTheRowIsTheRowAbovePlusAConstant) {
    std::string scratch = MakeScratchFolder();
    ASSERT_FALSE(scratch.empty());
    constexpr unsigned Width = 64;
    constexpr uint8_t Up = 2, Plain[] = {0, 0, 0, 4, 4};  // None for an index, Paeth for colour
    for (unsigned planes : {1u, 3u, 4u}) {
        SCOPED_TRACE(std::to_string(planes) + " planes");
        SourcePicture source{Width, 6, 8, planes, 0, {}};
        size_t row_bytes = size_t(Width) * planes;
        uint32_t noise = 12345;
        for (unsigned row = 0; row < 6; row++)
            for (size_t at = 0; at < row_bytes; at++) {
                noise = noise * 1103515245 + 12345;
                size_t above = source.pixels.size() - (row ? row_bytes : 0);
                uint8_t byte = uint8_t(noise >> 16);                          // rows 0, 2, 5: noise
                if (row == 1 || row == 4) byte = uint8_t(source.pixels[above] + row);  // plus 1 or 4
                if (row == 3) byte = source.pixels[above];                    // row 2 again
                source.pixels.push_back(byte);
            }
        PcxPicture picture;
        bool written = false;
        PcxOptions options;
        if (planes == 1) options.after_raster = VgaPalette();
        WritePng(MakePcx(source, options), scratch + "/rows.png", {}, picture, written);
        ASSERT_TRUE(written);
        std::vector<uint8_t> filters = RowFilters(scratch + "/rows.png", row_bytes, 6);
        ASSERT_EQ(filters.size(), 6u);
        uint8_t plain = Plain[planes];
        EXPECT_EQ(std::vector<uint8_t>(filters.begin() + 1, filters.end()),
                  (std::vector<uint8_t>{Up, plain, plain, Up, plain}));
    }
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
