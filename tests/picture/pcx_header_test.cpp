// The pixel shape of a picture: its guessed mode's pixel only where it was made on that mode's
// screen, else square, with the reason in words; on headers made field by field and on the
// sample pictures as they lie on disk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "picture/pcx_header.h"
#include "support/scratch.h"

namespace {

struct ShapeCase {
    const char* name;
    uint8_t bits, planes;
    int16_t x_min, x_max, y_min, y_max;  // the corners, signed as the decoder reads them
    uint16_t h_res, v_res;
    uint16_t bytes_per_line;              // which the mode's guess also reads
    ModeGuess screen;                     // made on this mode's screen; 0 none
    const char* text;
    const char* basis;
};

const ShapeCase ShapeCases[] = {
    // a camera photo: GuessMode says VGA Lo for its short lines, but no mode shows RGB
    {"Photo", 8, 3, 0, 299, 0, 224, 72, 72, 300, 0, "1:1", "24-bit is no display mode"},
    {"Rgba", 8, 4, 0, 99, 0, 99, 320, 200, 100, 0, "1:1", "32-bit is no display mode"},
    {"TwoPlanes", 1, 2, 0, 99, 0, 99, 320, 200, 14, 0, "1:1", "1 bit x 2 planes is no display mode"},
    // h_res below 641 guesses CGA Hi, whose screen is 200 lines
    {"OneBit640x480", 1, 1, 0, 639, 0, 479, 640, 480, 80, 0, "1:1", "larger than the 640x200 screen"},
    {"FullVgaScreen", 8, 1, 0, 319, 0, 199, 0, 0, 320, 7, "5:6", "the 320x200 screen"},
    // the sample CGA2.PCX: a sprite the header says was painted on the 640x200 screen
    {"CgaSprite", 1, 1, 0, 159, 0, 95, 640, 200, 20, 1, "5:12", "the 640x200 screen"},
    {"TextureAt300Dpi", 8, 1, 0, 47, 0, 47, 300, 300, 48, 0, "1:1", "the header names no screen"},
    {"FullCgaScreen", 2, 1, 0, 319, 0, 199, 0, 0, 80, 2, "5:6", "the 320x200 screen"},
    {"EgaPlanesNamed", 1, 4, 0, 255, 0, 127, 640, 350, 32, 4, "35:48", "the 640x350 screen"},
    {"EgaLowPacked", 4, 1, 0, 143, 0, 79, 320, 200, 72, 3, "5:6", "the 320x200 screen"},
    {"HerculesFull", 1, 1, 0, 719, 0, 347, 720, 348, 90, 5, "29:45", "the 720x348 screen"},
    {"VgaHighFull", 4, 1, 0, 639, 0, 479, 640, 480, 320, 6, "1:1", "the 640x480 screen"},
    // corners at -10 and 309 make 320 columns: the whole screen
    {"NegativeCorners", 8, 1, -10, 309, -1, 198, 0, 0, 320, 7, "5:6", "the 320x200 screen"},
    {"FullWidthOnly", 8, 1, 0, 319, 0, 99, 0, 0, 320, 0, "1:1", "the header names no screen"},
    {"OneLineTooTall", 8, 1, 0, 319, 0, 200, 320, 200, 320, 0, "1:1", "larger than the 320x200 screen"},
    {"HResOfTheScreenOnly", 1, 1, 0, 159, 0, 95, 640, 480, 20, 0, "1:1", "the header names no screen"},
    // 640 bytes a line: GuessMode names no mode for an 8-bit picture so wide
    {"WideEightBit", 8, 1, 0, 639, 0, 479, 640, 480, 640, 0, "1:1", "no display mode fits the header"},
    {"CrossedCorners", 8, 1, 0, 319, 5, 4, 320, 200, 320, 0, "1:1", "the corners make no picture"},
};

void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.name; }

PcxHeader HeaderOf(const ShapeCase& c) {
    PcxHeader header{};
    header.manufacturer = PcxManufacturer;
    header.version = 5;
    header.encode_mode = 1;
    header.bits_per_pixel = c.bits;
    header.planes = c.planes;
    header.x_min = uint16_t(c.x_min), header.x_max = uint16_t(c.x_max);
    header.y_min = uint16_t(c.y_min), header.y_max = uint16_t(c.y_max);
    header.h_res = c.h_res, header.v_res = c.v_res;
    header.bytes_per_line = c.bytes_per_line;
    return header;
}

class PixelShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(PixelShapeTest, GivesTheShapeAndWhy) {
    const ShapeCase& c = GetParam();
    PixelShape shape = PicturePixelShape(HeaderOf(c));
    EXPECT_EQ(shape.text, c.text);
    EXPECT_EQ(shape.basis, c.basis);
    EXPECT_EQ(std::to_string(shape.aspect.num) + ":" + std::to_string(shape.aspect.den), c.text);
    EXPECT_EQ(int(shape.screen), int(c.screen));
}

INSTANTIATE_TEST_SUITE_P(Picture, PixelShapeTest, testing::ValuesIn(ShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// The samples as they lie on disk: each was painted on its mode's screen, but for the
// true-colour one.
TEST(PixelShape, OfEachSample) {
    const std::pair<const char*, const char*> Samples[] = {
        {"CGA2.PCX", "5:12"}, {"CGA4.PCX", "5:6"},   {"EGALO.PCX", "5:6"},  {"EGA16.PCX", "35:48"},
        {"HERC.PCX", "29:45"}, {"VGA16.PCX", "1:1"}, {"VGA256.PCX", "5:6"}, {"RGB24.PCX", "1:1"},
    };
    for (auto [name, text] : Samples) {
        std::string bytes = FileBytes(std::string(HDRVUE_SAMPLES) + "/" + name);
        ASSERT_GE(bytes.size(), sizeof(PcxHeader)) << name;
        PcxHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        PixelShape shape = PicturePixelShape(header);
        EXPECT_EQ(shape.text, text) << name;
        EXPECT_EQ(shape.screen == 0, std::string(name) == "RGB24.PCX") << name << ": " << shape.basis;
    }
}

}  // namespace
