// The sizes a picture is shown at, and the two ways of scaling it, against the tests' own
// arithmetic.
#include <gtest/gtest.h>
#include <set>
#include "graphics/scaling.h"
#include "support/pictures.h"

struct FitCase {
    const char* name;
    int width, height;
    PixelAspect aspect;
    GridSize area;
    int unit_width, unit_height;
    GridSize fitted;
};
const FitCase FitCases[] = {
    {"SquareFillsTheWidth", 640, 480, SquarePixels, {80, 100}, 1, 1, {80, 60}},
    {"SquareFillsTheHeight", 640, 480, SquarePixels, {80, 30}, 1, 1, {40, 30}},
    {"TallPixelsAreTaller", 320, 200, {5, 6}, {800, 1000}, 1, 1, {800, 600}},  // 4:3, as on its screen
    {"CgaHighIsFourThirds", 640, 200, {5, 12}, {800, 1000}, 1, 1, {800, 600}},
    {"EgaHighIsFourThirds", 640, 350, {35, 48}, {800, 1000}, 1, 1, {800, 600}},
    {"CellsHalveTheRows", 640, 480, SquarePixels, {80, 100}, 8, 16, {80, 30}},  // a cell is 1:2
    {"HalfCellsAreSquare", 640, 480, SquarePixels, {80, 100}, 16, 16, {80, 60}},
    {"RoundedToNearest", 100, 3, SquarePixels, {10, 10}, 1, 1, {10, 1}},  // 0.3 of a unit is one
    {"NeverNothing", 1000, 1, SquarePixels, {10, 10}, 1, 1, {10, 1}},
    {"NeverPastTheArea", 1, 1000, SquarePixels, {10, 10}, 1, 1, {1, 10}},
};
class FitTest : public testing::TestWithParam<FitCase> {};
TEST_P(FitTest, GivesTheLargestUndistortedSize) {
    const FitCase& c = GetParam();
    GridSize fitted = FitPicture(c.width, c.height, c.aspect, c.area, c.unit_width, c.unit_height);
    EXPECT_EQ(fitted.width, c.fitted.width);
    EXPECT_EQ(fitted.height, c.fitted.height);
}
INSTANTIATE_TEST_SUITE_P(Graphics, FitTest, testing::ValuesIn(FitCases),
                         [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

// Down by whole blocks, each new pixel is its block's mean; up by whole factors, each source
// pixel's colour is kept, weighted with nothing else.
TEST(ScaleByArea, AveragesWholeBlocks) {
    RgbImage picture = GradientPicture(48, 30);
    for (auto [across, down] : {std::pair {2, 2}, std::pair {3, 1}, std::pair {1, 5}, std::pair {4, 6}}) {
        RgbImage scaled = ScaleByArea(picture, 48 / across, 30 / down);
        EXPECT_EQ(scaled.bytes, BlockMeans(picture, across, down).bytes) << across << "x" << down;
    }
}

TEST(ScaleByArea, WeighsPartlyCoveredPixels) {
    // Three pixels, black, white, black, into two: each new one covers one and a half.
    RgbImage picture {3, 1, {0, 0, 0, 255, 255, 255, 0, 0, 0}};
    RgbImage scaled = ScaleByArea(picture, 2, 1);
    EXPECT_EQ(scaled.bytes, (std::vector<uint8_t> {85, 85, 85, 85, 85, 85}));  // 255 / 3
    RgbImage upscaled = ScaleByArea(picture, 6, 2);
    EXPECT_EQ(std::vector<uint8_t>(upscaled.bytes.begin(), upscaled.bytes.begin() + 18),
              (std::vector<uint8_t> {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0}));
}

TEST(ScaleByNearest, MakesNoNewColour) {
    RgbImage picture = FewColoursPicture(37, 23, 50);
    std::set<std::vector<uint8_t>> colours, scaled_colours;
    for (size_t at = 0; at < picture.bytes.size(); at += 3) colours.insert({&picture.bytes[at], &picture.bytes[at + 3]});
    for (auto [width, height] : {std::pair {100, 61}, std::pair {13, 9}}) {
        RgbImage scaled = ScaleByNearest(picture, width, height);
        ASSERT_EQ(scaled.bytes.size(), size_t(width) * height * 3);
        for (size_t at = 0; at < scaled.bytes.size(); at += 3) scaled_colours.insert({&scaled.bytes[at], &scaled.bytes[at + 3]});
    }
    EXPECT_TRUE(std::includes(colours.begin(), colours.end(), scaled_colours.begin(), scaled_colours.end()));
    // Up by two, each pixel is doubled both ways.
    RgbImage doubled = ScaleByNearest(picture, 74, 46);
    for (int y = 0; y < 46; ++y) {
        for (int x = 0; x < 74; ++x) {
            ASSERT_EQ(doubled.bytes[(size_t(y) * 74 + x) * 3], picture.bytes[(size_t(y / 2) * 37 + x / 2) * 3]) << x << "," << y;
        }
    }
}

// Each new pixel is the source pixel under its centre: which columns (or rows) are taken, each
// from the middle of the span the new pixel covers.
struct NearestCase {
    const char* name;
    int from, to;
    std::vector<int> taken;
};
const NearestCase NearestCases[] = {
    {"HalvedTakesTheSecondOfEachPair", 8, 4, {1, 3, 5, 7}},  // stripes a pixel wide stay whole
    {"ThreeIntoTwo", 3, 2, {0, 2}},
    {"FiveIntoTwo", 5, 2, {1, 3}},
    {"Doubled", 2, 4, {0, 0, 1, 1}},
};
void PrintTo(const NearestCase& c, std::ostream* out) { *out << c.name; }
class NearestTest : public testing::TestWithParam<NearestCase> {};
TEST_P(NearestTest, TakesThePixelUnderTheCentre) {
    const NearestCase& c = GetParam();
    RgbImage row {c.from, 1, {}}, column {1, c.from, {}};
    for (int at = 0; at < c.from; ++at) {
        row.bytes.insert(row.bytes.end(), {uint8_t(at), 0, 0});
        column.bytes.insert(column.bytes.end(), {uint8_t(at), 0, 0});
    }
    RgbImage across = ScaleByNearest(row, c.to, 1), down = ScaleByNearest(column, 1, c.to);
    std::vector<int> taken_across, taken_down;
    for (int at = 0; at < c.to; ++at) {
        taken_across.push_back(across.bytes[size_t(at) * 3]);
        taken_down.push_back(down.bytes[size_t(at) * 3]);
    }
    EXPECT_EQ(taken_across, c.taken);
    EXPECT_EQ(taken_down, c.taken);
}
INSTANTIATE_TEST_SUITE_P(Graphics, NearestTest, testing::ValuesIn(NearestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An image scaled a row at a time, as a reader too small to hold it gives its rows: each row the
// scaling takes, and each new row as soon as it is complete. `taken` counts the rows it took.
RgbImage ScaleRowByRow(const RgbImage& image, int width, int height, int& taken) {
    RowScaling scaling;
    StartRowScaling(scaling, Scaling::ByArea, image.width, image.height, width, height);
    RgbImage scaled {width, height, {}};
    std::vector<uint8_t> row(size_t(width) * 3);
    taken = 0;
    for (int y = 0; y < image.height; ++y) {
        if (y != NextSourceRow(scaling)) continue;
        AddSourceRow(scaling, image.bytes.data() + size_t(y) * image.width * 3);
        taken++;
        while (NextScaledRow(scaling, row.data())) scaled.bytes.insert(scaled.bytes.end(), row.begin(), row.end());
    }
    EXPECT_EQ(NextSourceRow(scaling), image.height) << "rows still wanted";
    return scaled;
}

// Each pixel twice each way: every source pixel its own colour, as area and nearest both keep it.
RgbImage Doubled(const RgbImage& image) {
    RgbImage doubled {image.width * 2, image.height * 2, {}};
    for (int y = 0; y < doubled.height; ++y)
        for (int x = 0; x < doubled.width; ++x) {
            const uint8_t* pixel = &image.bytes[(size_t(y / 2) * image.width + x / 2) * 3];
            doubled.bytes.insert(doubled.bytes.end(), pixel, pixel + 3);
        }
    return doubled;
}

// Up to AreaSamplesMost times smaller, row by row each new pixel is its area's exact mean, up or
// down, each way, and every source row is taken.
TEST(RowScaling, IsTheExactMeanUpToTheSampledSizes) {
    RgbImage picture = GradientPicture(96, 70);
    struct {
        int width, height;
        RgbImage expected;
    } const cases[] = {{96, 70, picture}, {48, 35, BlockMeans(picture, 2, 2)}, {12, 10, BlockMeans(picture, 8, 7)},
                       {96, 14, BlockMeans(picture, 1, 5)}, {192, 140, Doubled(picture)}};
    for (const auto& c : cases) {
        int taken = 0;
        RgbImage scaled = ScaleRowByRow(picture, c.width, c.height, taken);
        EXPECT_EQ(scaled.bytes, c.expected.bytes) << c.width << "x" << c.height;
        EXPECT_EQ(taken, 70) << "every row is in some new row";
    }
}

// Far smaller, each new pixel averages samples spread over its area: a smooth picture (red across,
// green down, blue both ways) comes out as the whole area's mean would have it, from a few rows.
TEST(RowScaling, SamplesFarSmallerSizes) {
    RgbImage picture {2000, 1500, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            picture.bytes.insert(picture.bytes.end(), {uint8_t(x * 255 / 1999), uint8_t(y * 255 / 1499), uint8_t((x + y) * 255 / 3498)});
    }
    for (auto [width, height] : {std::pair {20, 15}, std::pair {8, 150}, std::pair {1, 1}}) {
        int taken = 0;
        RgbImage scaled = ScaleRowByRow(picture, width, height, taken);
        RgbImage means = BlockMeans(picture, 2000 / width, 1500 / height);
        ASSERT_EQ(scaled.bytes.size(), means.bytes.size());
        for (size_t at = 0; at < means.bytes.size(); ++at)
            ASSERT_NEAR(scaled.bytes[at], means.bytes[at], 2) << width << "x" << height << ", byte " << at;
        EXPECT_LE(taken, AreaSamplesMost * height) << width << "x" << height;
        EXPECT_EQ(scaled.bytes, ScaleByArea(picture, width, height).bytes) << "the whole image scaled otherwise";
    }
}

// A source with transparent pixels: a new pixel is transparent where they weigh at least half of
// it, and otherwise the mean of its opaque pixels alone, so that the transparent index's own
// colour (white here) never tints it. By nearest pixel, each keeps its source pixel's clearness.
TEST(ScaleByArea, KeepsTransparentPixelsApart) {
    const uint8_t White[] = {255, 255, 255}, Red[] = {200, 0, 0}, Blue[] = {0, 0, 100};
    struct {
        const char* name;
        std::vector<int> pixels;  // 0 transparent (white beneath), 1 red, 2 blue
        int width;
        std::vector<uint8_t> clear, bytes;
    } const cases[] = {
        {"HalfClearIsClear", {0, 1, 2, 2}, 2, {1, 0}, {0, 0, 0, 0, 0, 100}},
        {"LessThanHalfAveragesTheOpaque", {0, 1, 2}, 1, {0}, {100, 0, 50}},
        {"MoreThanHalfIsClear", {0, 0, 2}, 1, {1}, {0, 0, 0}},
        {"NoneClear", {1, 2}, 1, {0}, {100, 0, 50}},
    };
    for (const auto& c : cases) {
        RgbImage picture {int(c.pixels.size()), 1, {}, {}};
        for (int pixel : c.pixels) {
            const uint8_t* rgb = pixel == 0 ? White : pixel == 1 ? Red : Blue;
            picture.bytes.insert(picture.bytes.end(), rgb, rgb + 3);
            picture.clear.push_back(pixel == 0);
        }
        RgbImage scaled = ScaleByArea(picture, c.width, 1);
        EXPECT_EQ(scaled.clear, c.clear) << c.name;
        EXPECT_EQ(scaled.bytes, c.bytes) << c.name;
    }
    RgbImage stripes {4, 2, std::vector<uint8_t>(24, 9), {1, 0, 1, 0, 0, 1, 0, 1}};
    EXPECT_EQ(ScaleByNearest(stripes, 8, 4).clear,
              (std::vector<uint8_t> {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0,
                                     0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}));
}
