// Sixel codes drawn by an independent decoder, Debian's sixel2png (libsixel), and read back
// through netpbm's pngtopnm.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include "graphics/sixel.h"
#include "support/pictures.h"
#include "support/scratch.h"

class SixelTest : public testing::Test {
protected:
    void SetUp() override {
        Folder = MakeScratchFolder();
        ASSERT_FALSE(Folder.empty());
    }
    void TearDown() override { RemoveScratchFolder(Folder); }

    // What sixel2png draws from the codes; width 0 when it draws nothing.
    RgbImage Drawn(const std::string& codes) {
        std::ofstream(Folder + "/picture.six", std::ios::binary) << codes;
        std::string command = "sixel2png -i " + Folder + "/picture.six -o " + Folder + "/picture.png && pngtopnm " +
                              Folder + "/picture.png > " + Folder + "/picture.ppm";
        if (std::system(command.c_str()) != 0) return {};
        return ReadPpm(Folder + "/picture.ppm");
    }

    std::string Folder;
};

// The largest difference of any channel of any pixel; -1 when the sizes differ.
static int LargestDifference(const RgbImage& a, const RgbImage& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int largest = 0;
    for (size_t at = 0; at < a.bytes.size(); ++at) largest = std::max(largest, std::abs(a.bytes[at] - b.bytes[at]));
    return largest;
}

// A picture of few colours keeps them all, each within sixel's percent rounding; its height
// no multiple of six and its width odd, so the last band and the runs' ends are whole.
TEST_F(SixelTest, OwnColoursDrawTheExactPicture) {
    for (auto [colours, registers] : {std::pair {200, 256}, std::pair {16, 16}, std::pair {2, 256}}) {
        RgbImage picture = FewColoursPicture(37, 23, colours);
        std::set<std::vector<uint8_t>> own;
        for (size_t at = 0; at < picture.bytes.size(); at += 3) own.insert({&picture.bytes[at], &picture.bytes[at + 3]});
        ASSERT_LE(own.size(), size_t(registers));
        IndexedImage indexed = IndexColours(picture, registers);
        EXPECT_EQ(indexed.palette.size(), own.size() * 3);
        EXPECT_LE(LargestDifference(Drawn(SixelCodes(indexed)), picture), 3) << colours << " colours";
    }
}

// More colours than registers: the picture is drawn in no more colours than there are
// registers, each pixel near its own colour (a palette put to the wrong pixels is off by
// some 80 on the mean).
TEST_F(SixelTest, ManyColoursAreChosenForThePicture) {
    RgbImage picture = GradientPicture(96, 64);
    for (auto [registers, mean_difference] : {std::pair {256, 10.0}, std::pair {16, 32.0}}) {
        IndexedImage indexed = IndexColours(picture, registers);
        EXPECT_LE(indexed.palette.size(), size_t(registers) * 3);
        RgbImage drawn = Drawn(SixelCodes(indexed));
        ASSERT_EQ(drawn.bytes.size(), picture.bytes.size());
        double sum = 0;
        for (size_t at = 0; at < drawn.bytes.size(); ++at) sum += std::abs(drawn.bytes[at] - picture.bytes[at]);
        EXPECT_LE(sum / double(drawn.bytes.size()), mean_difference) << registers << " registers";
    }
}

// Each register is set to its colour's channels in whole percent, the nearest: every value a
// channel can have, set in some register.
TEST(SixelCodes, RegistersHoldTheNearestPercent) {
    IndexedImage image {86, 1, {}, {}};
    for (int value = 0; value < 86 * 3; ++value) image.palette.push_back(uint8_t(std::min(value, 255)));
    for (int x = 0; x < 86; ++x) image.indexes.push_back(uint8_t(x));
    std::string codes = SixelCodes(image);
    std::regex definition("#(\\d+);2;(\\d+);(\\d+);(\\d+)");
    int registers = 0;
    for (auto found = std::sregex_iterator(codes.begin(), codes.end(), definition); found != std::sregex_iterator(); ++found) {
        int index = std::stoi((*found)[1]);
        for (int channel = 0; channel < 3; ++channel) {
            int value = image.palette[size_t(index) * 3 + channel];
            double shown = std::stoi((*found)[channel + 2]) * 255.0 / 100;
            EXPECT_LE(std::abs(shown - value), 255.0 / 200) << "value " << value;
        }
        ++registers;
    }
    EXPECT_EQ(registers, 86);
}

// Transparent pixels take no register and are painted by no colour: the decoder leaves them all
// its background, one colour that is none of the picture's, and the picture keeps its own
// colours for the rest, in one register fewer.
TEST_F(SixelTest, TransparentPixelsAreLeftUnpainted) {
    RgbImage picture = FewColoursPicture(37, 23, 16);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) picture.clear.push_back((x + y) % 5 == 0);
    IndexedImage indexed = IndexColours(picture, 17);
    EXPECT_EQ(indexed.clear_index, int(indexed.palette.size() / 3));
    std::string codes = SixelCodes(indexed);
    std::string chosen = "#";  // appended to, as GCC 12 takes a text put in front for an overlapping copy
    chosen += std::to_string(indexed.clear_index) + "[^0-9]";
    EXPECT_FALSE(std::regex_search(codes, std::regex(chosen))) << "the transparent index is set or chosen";
    RgbImage drawn = Drawn(codes);
    ASSERT_EQ(drawn.bytes.size(), picture.bytes.size());
    std::set<uint32_t> own, unpainted;  // 0xRRGGBB
    for (size_t pixel = 0; pixel < picture.clear.size(); ++pixel) {
        const uint8_t* shown = &drawn.bytes[pixel * 3];
        (picture.clear[pixel] ? unpainted : own).insert(uint32_t(shown[0]) << 16 | uint32_t(shown[1]) << 8 | shown[2]);
        if (picture.clear[pixel]) continue;
        for (size_t channel = 0; channel < 3; ++channel)
            ASSERT_NEAR(shown[channel], picture.bytes[pixel * 3 + channel], 3) << "pixel " << pixel;
    }
    ASSERT_EQ(unpainted.size(), 1u);
    EXPECT_EQ(own.count(*unpainted.begin()), 0u) << "a transparent pixel was painted in a colour of the picture";
}
