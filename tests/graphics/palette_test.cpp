// An image's colours as a palette: each pixel's index gives the colour the palette holds for it,
// checked against the tests' own reading of the pixels.
#include <gtest/gtest.h>
#include "graphics/palette.h"
#include "support/pictures.h"

// The image's own colours, as many as the registers and no more, are kept exactly: each pixel's
// index gives its own colour, the first run too when it is black (the colour a look-up that skips
// runs may start from). One colour more than the registers is no longer the image's own.
struct OwnColoursCase {
    const char* name;
    RgbImage image;
    int most;
    bool own;
};
static RgbImage BlackFirst() {
    RgbImage image = FewColoursPicture(37, 23, 5);
    std::fill_n(image.bytes.begin(), 5 * 3, 0);
    return image;
}
void PrintTo(const OwnColoursCase& c, std::ostream* out) { *out << c.name; }
const OwnColoursCase OwnColoursCases[] = {
    {"BlackFirst", BlackFirst(), 256, true},
    {"AsManyAsTheRegisters", FewColoursPicture(37, 23, 16), 16, true},
    {"OneMoreThanTheRegisters", FewColoursPicture(37, 23, 17), 16, false},
};
class OwnColoursTest : public testing::TestWithParam<OwnColoursCase> {};
TEST_P(OwnColoursTest, KeepsOwnColoursUpToTheRegisters) {
    const OwnColoursCase& c = GetParam();
    EXPECT_EQ(HasFewColours(c.image, c.most), c.own);
    IndexedImage indexed = IndexColours(c.image, c.most);
    ASSERT_EQ(indexed.indexes.size(), size_t(c.image.width) * c.image.height);
    EXPECT_LE(indexed.palette.size(), size_t(c.most) * 3);
    if (!c.own) return;
    for (size_t at = 0; at < indexed.indexes.size(); ++at) {
        ASSERT_LT(indexed.indexes[at] * 3u, indexed.palette.size()) << "pixel " << at;
        EXPECT_TRUE(std::equal(&c.image.bytes[at * 3], &c.image.bytes[at * 3 + 3], &indexed.palette[indexed.indexes[at] * 3u]))
            << "pixel " << at;
    }
}
INSTANTIATE_TEST_SUITE_P(Graphics, OwnColoursTest, testing::ValuesIn(OwnColoursCases),
                         [](const auto& info) { return std::string(info.param.name); });

// More colours than the registers: each palette colour is the mean of the pixels given it,
// rounded to the nearest.
TEST(IndexColours, ChosenColoursAreTheirPixelsMeans) {
    RgbImage picture = GradientPicture(96, 64);
    for (int most : {16, 256}) {
        IndexedImage indexed = IndexColours(picture, most);
        size_t colours = indexed.palette.size() / 3;
        ASSERT_LE(colours, size_t(most));
        std::vector<uint64_t> sums(colours * 3), counts(colours);
        for (size_t at = 0; at < indexed.indexes.size(); ++at) {
            ++counts[indexed.indexes[at]];
            for (int channel = 0; channel < 3; ++channel) sums[indexed.indexes[at] * 3u + channel] += picture.bytes[at * 3 + channel];
        }
        for (size_t at = 0; at < sums.size(); ++at) {
            double mean = double(sums[at]) / double(counts[at / 3]);
            EXPECT_LE(std::abs(indexed.palette[at] - mean), 0.5) << most << " registers, colour " << at / 3;
        }
    }
}
