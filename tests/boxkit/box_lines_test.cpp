/*
 * Checks the text of a box, kept in global lines: how it is stored, counted, measured and centred,
 * and where a box of that size goes. StoreLine fills BoxLines, which are used from index 1,
 * MeasureLines derives LineCount and MaxWidth from them, and AutoPlace derives BoxX and BoxY from
 * those two. All of this is global state that outlasts a test, so a test clears or sets what it
 * depends on first.
 */
#include "boxkit/box_lines.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

class BoxLinesTest : public testing::Test {
protected:
    void SetUp() override {
        ClearLines();
        CenterText = false;
    }
    std::string Line(int i) { return std::string(LineText(BoxLines[i])); }
};

struct CountCase {
    const char* name;
    std::vector<int> filled;  // the lines that hold text
    int line_count;
};

const CountCase CountCases[] = {
    {"AllEmpty", {}, 1},         // never 0
    {"FirstOnly", {1}, 1},
    {"GapInside", {1, 3}, 3},    // empty lines before the last count
    {"OnlyFifth", {5}, 5},
    {"Last", {2, 46}, 46},
};

class CountLinesTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountLinesTest, FindsTheLastNonEmptyLine) {
    // The parameterized fixture has no SetUp, so a line left filled by another case would raise
    // the count.
    ClearLines();
    for (int i : GetParam().filled) StoreLine(BoxLines[i], "x");
    CountLines();
    EXPECT_EQ(LineCount, GetParam().line_count);
}

INSTANTIATE_TEST_SUITE_P(BoxLines, CountLinesTest, testing::ValuesIn(CountCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoxLinesTest, CentringPutsTheOddBlankAtTheEnd) {
    StoreLine(BoxLines[1], "1234567");
    StoreLine(BoxLines[2], "ab");   // 5 short: 2 in front, 3 behind
    StoreLine(BoxLines[4], "abc");  // 4 short: 2 and 2
    StoreLine(BoxLines[5], "123456");
    CenterText = true;
    MeasureLines();
    EXPECT_EQ(MaxWidth, 7);
    EXPECT_EQ(Line(1), "1234567");
    EXPECT_EQ(Line(2), "  ab   ");
    EXPECT_EQ(Line(3), "       ");  // an empty line inside the box becomes blanks
    EXPECT_EQ(Line(4), "  abc  ");
    EXPECT_EQ(Line(5), "123456 ");  // one short: the blank goes behind
    MeasureLines();                 // a second measure changes nothing
    EXPECT_EQ(Line(2), "  ab   ");
    EXPECT_EQ(Line(5), "123456 ");
    // No CountLines call came before: MeasureLines counts by itself.
    EXPECT_EQ(LineCount, 5);
}

TEST_F(BoxLinesTest, AllEmptyMeasuresZeroAndStaysEmpty) {
    CenterText = true;
    MeasureLines();
    EXPECT_EQ(LineCount, 1);
    EXPECT_EQ(MaxWidth, 0);
    EXPECT_EQ(Line(1), "");
}

// The last four of the 80 are dropped: 76 is what fits across 80 columns with a frame and a blank
// on each side.
TEST_F(BoxLinesTest, StoringKeeps76Characters) {
    StoreLine(BoxLines[1], std::string(80, 'w'));
    EXPECT_EQ(Line(1), std::string(76, 'w'));
    MeasureLines();
    EXPECT_EQ(MaxWidth, 76);
}

TEST_F(BoxLinesTest, ClearLinesKeepsTheSetting) {
    StoreLine(BoxLines[7], "x");
    CenterText = true;
    MeasureLines();
    ClearLines();
    EXPECT_TRUE(CenterText);
    EXPECT_EQ(LineCount, 0);
    for (int i = 1; i <= BoxLineCount; ++i) EXPECT_EQ(BoxLines[i].length, 0) << i;
}

struct PlaceCase {
    const char* name;
    int16_t x, y, width;
    uint8_t count;
    int16_t placed_x, placed_y;
};

// A negative coordinate asks for centring. The results fit 38 - width / 2 and 11 - count / 2 in
// whole numbers: width 43 gives 38 - 21 = 17, and 11 lines give 11 - 5 = 6.
const PlaceCase PlaceCases[] = {
    {"Width0", -1, -1, 0, 1, 38, 11},
    {"Width26", -1, -1, 26, 2, 25, 10},
    {"Width36", -1, -1, 36, 6, 20, 8},
    {"Width43", -1, -1, 43, 11, 17, 6},
    {"Width75", -1, -1, 75, 21, 1, 1},
    {"Width76", -1, -1, 76, 22, 0, 0},    // not corrected further
    {"Lines23", -1, -1, 10, 23, 33, 0},
    {"Lines30", -1, -1, 10, 30, 33, -4},
    {"ZeroStays", 0, -5, 36, 1, 0, 11},
    {"ZeroRowStays", -5, 0, 36, 1, 20, 0},
    {"RowGiven", -1, 14, 36, 46, 20, 14},  // the row stays whatever LineCount is
};

class AutoPlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(AutoPlaceTest, PlacesOnlyNegativeCoordinates) {
    const PlaceCase& c = GetParam();
    BoxX = c.x;
    BoxY = c.y;
    // Set by hand in place of MeasureLines: the place depends on these two numbers, not on stored
    // text.
    MaxWidth = c.width;
    LineCount = c.count;
    AutoPlace();
    EXPECT_EQ(BoxX, c.placed_x);
    EXPECT_EQ(BoxY, c.placed_y);
}

INSTANTIATE_TEST_SUITE_P(BoxLines, AutoPlaceTest, testing::ValuesIn(PlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });
