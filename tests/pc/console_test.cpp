/*
 * Checks the text console by driving its calls and reading back the screen cells, attribute bytes,
 * cursor position and video mode they leave. These live in global machine state that one test
 * would pass on to the next, so both fixtures that touch windows or colours by table and the one
 * for single tests reset the machine first. Window and cursor positions count from 1, and the
 * cursor is reported relative to the active window. SetHardwareCursor instead counts from 0 over
 * the whole screen.
 */
#include "pc/console.h"
#include <gtest/gtest.h>
#include "pc/files.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "support/screen.h"

using Rows = std::vector<std::string>;

class ConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        ResetMachine();
        // Dots make untouched cells tell apart from cells the console blanked with spaces.
        FillScreen('.', 0x07);
    }
};

// Edges are inclusive and count from 1, so equal edges make a window of one cell.
struct WindowCase {
    const char* name;
    int x1, y1, x2, y2;
    bool accepted;
};

const WindowCase WindowCases[] = {
    {"WholeScreen", 1, 1, 80, 25, true},
    {"OneCell", 80, 25, 80, 25, true},
    {"LeftOfScreen", 0, 1, 80, 25, false},
    {"AboveScreen", 1, 0, 80, 25, false},
    {"RightOfScreen", 1, 1, 81, 25, false},
    {"BelowScreen", 1, 1, 80, 26, false},
    {"ColumnsReversed", 5, 5, 4, 10, false},
    {"RowsReversed", 5, 5, 10, 4, false},
};

class ConsoleWindowTest : public testing::TestWithParam<WindowCase> {
    void SetUp() override { ResetMachine(); }
};

TEST_P(ConsoleWindowTest, AcceptsOnlyWindowsOnTheScreen) {
    const WindowCase& c = GetParam();
    // A known window goes first, so a refused request shows as 10,10..20,20 still being active.
    ConsoleWindow(10, 10, 20, 20);
    ConsoleWindow(c.x1, c.y1, c.x2, c.y2);
    TextWindow expected = c.accepted ? TextWindow{c.x1, c.y1, c.x2, c.y2} : TextWindow{10, 10, 20, 20};
    EXPECT_EQ(ActiveWindow.x1, expected.x1);
    EXPECT_EQ(ActiveWindow.y1, expected.y1);
    EXPECT_EQ(ActiveWindow.x2, expected.x2);
    EXPECT_EQ(ActiveWindow.y2, expected.y2);
    EXPECT_EQ(CursorColumn(), 1);  // at the corner of whichever window is active
    EXPECT_EQ(CursorRow(), 1);
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleWindowTest, testing::ValuesIn(WindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, ClearBlanksOnlyTheWindowInTheCurrentAttribute) {
    ConsoleWindow(3, 2, 6, 4);
    SetTextBackground(4);
    SetTextColor(14);
    MoveCursor(2, 2);
    ClearWindow();
    EXPECT_EQ(ScreenText(1, 5, 1, 8), (Rows{"........", "..    ..", "..    ..", "..    ..", "........"}));
    // Background 4 and text 14 give 4E on the window's four columns; the 07 at either end is the
    // fill just outside.
    EXPECT_EQ(ScreenColours(2, 2, 2, 7), (Rows{"074E4E4E4E07"}));
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleTest, WritesWrapAndScrollInsideTheWindow) {
    ConsoleWindow(11, 5, 15, 7);  // five columns, three rows
    SetTextBackground(1);
    // Fifteen letters fill the window, and the wrap after O scrolls ABCDE away; P and Q then land
    // on the third row, leaving the cursor in column 3.
    ConsoleWrite("ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(ScreenText(4, 8, 10, 16), (Rows{".......", ".FGHIJ.", ".KLMNO.", ".PQ   .", "......."}));
    EXPECT_EQ(AttributeAt(14, 7), 0x17);  // the scrolled-in line is blank in the current attribute
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 3);
}

TEST_F(ConsoleTest, TeletypeControls) {
    // C replaces B after the backspace and D replaces A after the return; the line feed goes down
    // in column 2, where E lands, and the bell moves nothing.
    ConsoleWrite("AB\bC\rD\nE\a");
    EXPECT_EQ(ScreenText(1, 2, 1, 4), (Rows{"DC..", ".E.."}));  // LF keeps the column
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 2);
    ConsoleWrite("\r\b\b");  // backspace stops at the window's edge
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleTest, WritingTheBottomRightCellScrollsTheScreen) {
    MoveCursor(80, 25);
    // The wrap happens as soon as the last column is written, not at the next character, so Z is
    // already on row 24.
    ConsoleWrite("Z");
    EXPECT_EQ(CharacterAt(80, 24), 'Z');
    EXPECT_EQ(CharacterAt(80, 25), ' ');
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(CursorColumn(), 1);
}

// What the program writes with the cursor parked (a Ctrl-Break's caret and C, a run-time
// error's message) shows whole on the last row, after one scroll.
TEST_F(ConsoleTest, WritingWithTheCursorParkedScrollsFirst) {
    MoveCursor(1, 25);
    ConsoleWrite("last");
    SetHardwareCursor(1, 25);
    ConsoleWrite("^C");
    EXPECT_EQ(ScreenText(24, 25, 1, 6), (Rows{"last..", " ^C   "}));
    EXPECT_EQ(CursorColumn(), 4);
    EXPECT_EQ(CursorRow(), 25);
}

struct ColourCase {
    const char* name;
    bool background;
    int colour;
    uint8_t before, after;
};

// Text 20 on 0x07 gives 20 mod 16 = 4 plus the blink bit 0x80, so 0x84; background 9 on 0x8E gives
// 9 mod 8 = 1 in bits 4 to 6, so 0x9E.
const ColourCase ColourCases[] = {
    {"TextKeepsBackground", false, 5, 0x37, 0x35},
    {"TextMod16", false, 20, 0x07, 0x84},        // 16 and up also set blink
    {"TextWhiteBlink", false, 31, 0x10, 0x9F},
    {"TextBelow16ClearsBlink", false, 3, 0x8F, 0x03},
    {"BackgroundMod8", true, 9, 0x8E, 0x9E},     // keeps text colour and blink
    {"BackgroundBlack", true, 0, 0x7F, 0x0F},
};

class ColourTest : public testing::TestWithParam<ColourCase> {
    void SetUp() override { ResetMachine(); }
};

TEST_P(ColourTest, SetsItsBitsOnly) {
    const ColourCase& c = GetParam();
    CurrentAttribute = c.before;
    if (c.background) SetTextBackground(c.colour);
    else SetTextColor(c.colour);
    EXPECT_EQ(CurrentAttribute, c.after);
}

INSTANTIATE_TEST_SUITE_P(Console, ColourTest, testing::ValuesIn(ColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, MoveCursorOutsideTheWindowIsIgnored) {
    ConsoleWindow(10, 5, 20, 10);  // 11 columns, 6 rows
    MoveCursor(11, 6);
    EXPECT_EQ(CursorColumn(), 11);
    EXPECT_EQ(CursorRow(), 6);
    // Each pair is one step past a different edge; the cursor must stay at 11,6 rather than be
    // clamped or moved along one axis.
    for (auto [column, row] : {std::pair{12, 1}, {0, 1}, {1, 7}, {1, 0}}) {
        MoveCursor(column, row);
        EXPECT_EQ(CursorColumn(), 11) << column << "," << row;
        EXPECT_EQ(CursorRow(), 6) << column << "," << row;
    }
}

TEST_F(ConsoleTest, ParkedCursorReadsBelowTheScreen) {
    SetHardwareCursor(1, 25);
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 26);
    ConsoleWindow(5, 5, 10, 10);
    // The new window homed the cursor, so it is parked again: screen column 2 reads as 2 - 5 + 1 =
    // -2, and row 26 as 26 - 5 + 1 = 22.
    SetHardwareCursor(1, 25);
    EXPECT_EQ(CursorColumn(), -2);  // relative to the window, even outside it
    EXPECT_EQ(CursorRow(), 22);
}

TEST_F(ConsoleTest, MonochromeModeUsesItsOwnPage) {
    VideoModeByte() = 7;
    // StartConsole must run after the mode byte is set, since it picks the page from it; the dot
    // at 0xB8000 shows the colour page was left alone.
    StartConsole();
    EXPECT_EQ(VideoModeByte(), 7);
    ConsoleWrite("M");
    EXPECT_EQ(Memory[0xB0000], 'M');
    EXPECT_EQ(Memory[0xB0001], 0x07);
    EXPECT_EQ(Memory[0xB8000], '.');
}

TEST_F(ConsoleTest, GraphicsModesBecomeColourText) {
    for (int mode : {4, 6, 0x13}) {
        // Set anew on every pass, because StartConsole has replaced the last mode with 3.
        VideoModeByte() = uint8_t(mode);
        StartConsole();
        EXPECT_EQ(VideoModeByte(), 3) << mode;
    }
    VideoModeByte() = 1;
    StartConsole();
    EXPECT_EQ(VideoModeByte(), 1);
}

TEST_F(ConsoleTest, PendingFileFailureSkipsWrites) {
    LastIoResult = FileNotFound;
    ConsoleWrite("X");
    EXPECT_EQ(CharacterAt(1, 1), '.');
    EXPECT_EQ(CursorColumn(), 1);
}
