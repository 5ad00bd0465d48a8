// A picture's codes for each protocol: the shape it is shown at (320x200 at its display's
// 5:6 is 6:5 taller than its pixels, 640x480 is square), within the terminal, and the kitty
// image's pixels exactly those of the scaled picture.
#include <gtest/gtest.h>
#include <cstdlib>
#include <regex>
#include "show/show_picture.h"
#include "support/pictures.h"

// An 80x24 terminal of 8x16-pixel cells, less the two rows left free.
const PictureArea Terminal80x24 {{80, 22}, 8, 16};

// The shown size in screen pixels that each protocol's codes ask for.
static std::pair<int, int> ShownSize(const std::string& codes, GraphicsProtocol protocol, PictureArea area) {
    std::smatch found;
    if (protocol == GraphicsProtocol::Kitty) {
        std::map<std::string, std::string> keys = ReadKittyChunks(codes).at(0).keys;
        return {std::stoi(keys["c"]) * area.cell_width, std::stoi(keys["r"]) * area.cell_height};
    }
    if (protocol == GraphicsProtocol::Sixel && std::regex_search(codes, found, std::regex("\"1;1;(\\d+);(\\d+)"))) {
        return {std::stoi(found[1]), std::stoi(found[2])};
    }
    // Half blocks: the characters of a row, its colour codes left out, and the rows.
    std::string first_row = std::regex_replace(codes.substr(0, codes.find('\n')), std::regex("\x1b\\[[0-9;]*m"), "");
    int columns = int(std::count_if(first_row.begin(), first_row.end(), [](char byte) { return (byte & 0xC0) != 0x80; }));
    int rows = int(std::count(codes.begin(), codes.end(), '\n'));
    return {columns * area.cell_width, rows * area.cell_height};
}

struct AspectCase {
    const char* name;
    GraphicsProtocol protocol;
    int width, height;
    PixelAspect aspect;
    double taller;  // the shown height over the width, against the pixels' own
};
const AspectCase AspectCases[] = {
    {"KittyLowResolution", GraphicsProtocol::Kitty, 320, 200, {5, 6}, 1.2},
    {"KittySquare", GraphicsProtocol::Kitty, 640, 480, SquarePixels, 1.0},
    {"SixelLowResolution", GraphicsProtocol::Sixel, 320, 200, {5, 6}, 1.2},
    {"SixelSquare", GraphicsProtocol::Sixel, 640, 480, SquarePixels, 1.0},
    {"HalfBlocksLowResolution", GraphicsProtocol::HalfBlocks, 320, 200, {5, 6}, 1.2},
    {"HalfBlocksSquare", GraphicsProtocol::HalfBlocks, 640, 480, SquarePixels, 1.0},
};
class AspectTest : public testing::TestWithParam<AspectCase> {};
// Within 3%: a shown side is rounded to a cell, or half of one, of some twenty.
TEST_P(AspectTest, ShowsTheDisplaysShapeWithinTheTerminal) {
    const AspectCase& c = GetParam();
    RgbImage picture = FewColoursPicture(c.width, c.height, 16);
    std::string codes = PictureCodes(picture, c.aspect, {c.protocol, 256}, Terminal80x24, TextColours::TrueColour);
    auto [width, height] = ShownSize(codes, c.protocol, Terminal80x24);
    ASSERT_GT(width, 0);
    double taller = (double(height) / width) / (double(c.height) / c.width);
    EXPECT_NEAR(taller, c.taller, c.taller * 0.03) << width << "x" << height;
    EXPECT_LE(width, 80 * 8);
    EXPECT_LE(height, 22 * 16);
    EXPECT_TRUE(width > 80 * 8 - 8 || height > 22 * 16 - 16) << "fills the width or the height";
}
INSTANTIATE_TEST_SUITE_P(Show, AspectTest, testing::ValuesIn(AspectCases),
                         [](const testing::TestParamInfo<AspectCase>& info) { return info.param.name; });

// A picture larger than its cells' pixels is sent no larger (here half of it each way, each
// pixel the mean of four); one that fits them is sent as it is, for the terminal to scale.
TEST(KittyPicture, SendsTheScaledPictureExactly) {
    PictureArea area {{40, 20}, 8, 16};  // 320 x 320 pixels
    RgbImage large = GradientPicture(640, 480);
    std::vector<KittyChunk> chunks = ReadKittyChunks(PictureCodes(large, SquarePixels, {GraphicsProtocol::Kitty}, area, TextColours::TrueColour));
    std::string payload;
    for (const KittyChunk& chunk : chunks) payload += chunk.payload;
    EXPECT_EQ(chunks.at(0).keys["s"], "320");
    EXPECT_EQ(chunks.at(0).keys["v"], "240");
    EXPECT_EQ(DecodeBase64(payload), BlockMeans(large, 2, 2).bytes);
    RgbImage small = GradientPicture(64, 40);
    chunks = ReadKittyChunks(PictureCodes(small, {5, 6}, {GraphicsProtocol::Kitty}, area, TextColours::TrueColour));
    payload.clear();
    for (const KittyChunk& chunk : chunks) payload += chunk.payload;
    EXPECT_EQ(DecodeBase64(payload), small.bytes);
}
