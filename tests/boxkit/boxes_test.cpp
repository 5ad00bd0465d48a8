#include "boxkit/boxes.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include "boxkit/box_lines.h"
#include "pc/console.h"
#include "pc/files.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "support/screen.h"

using Rows = std::vector<std::string>;
using Page = std::vector<uint8_t>;

static Page PageNow() { return Page(TextScreen(), TextScreen() + TextPageBytes); }

// A blue screen with a pattern, so that a restore that misses a cell shows.
static void PatternedScreen() {
    for (int cell = 0; cell < 2000; ++cell) {
        TextScreen()[2 * cell] = uint8_t('a' + cell % 26);
        TextScreen()[2 * cell + 1] = uint8_t(0x1F + cell % 3);
    }
}

class BoxesTest : public testing::Test {
protected:
    void SetUp() override {
        ResetMachine();
        BoxFg = 15, BoxBg = 2, ShadowColor = 0, FrameFg = 0;
        SaveDepth = 0;
        CenterText = false;
        ClearLines();
        SetTextColor(15);
        SetTextBackground(1);
        ClearWindow();
    }
};

TEST_F(BoxesTest, HintBoxAtRow20) {
    StoreLine(BoxLines[1], "Press any key when done...");
    ShowBox(-1, 20);
    EXPECT_EQ(BoxX, 25);
    EXPECT_EQ(BoxY, 20);
    EXPECT_EQ(ScreenGlyphs(19, 24, 24, 56), (Rows{
        "                                 ",
        " ╔════════════════════════════╗  ",
        " ║ Press any key when done... ║  ",
        " ╚════════════════════════════╝  ",
        "                                 ",
        "                                 ",
    }));
    EXPECT_EQ(ScreenBackgrounds(19, 24, 24, 56), (Rows{
        "111111111111111111111111111111111",
        "122222222222222222222222222222211",
        "122222222222222222222222222222201",  // shadow: column 55 from row 21
        "122222222222222222222222222222201",
        "110000000000000000000000000000001",  // and row 23 from column 26 to 55
        "111111111111111111111111111111111",
    }));
    EXPECT_EQ(AttributeAt(25, 20), 0x20);  // frame: black on green
    EXPECT_EQ(AttributeAt(27, 21), 0x2F);  // text: white on green
    EXPECT_EQ(CurrentAttribute, 0x2F);
    EXPECT_EQ(CursorColumn(), 2);          // parked
    EXPECT_EQ(CursorRow(), 26);
    EXPECT_EQ(ActiveWindow.x2, 80);
    EXPECT_EQ(ActiveWindow.y2, 25);
}

TEST_F(BoxesTest, AllEmptyBox) {
    ShowBox(-1, 5);
    EXPECT_EQ(ScreenGlyphs(4, 9, 37, 43), (Rows{
        "       ",
        " ╔══╗  ",
        " ║  ║  ",
        " ╚══╝  ",
        "       ",
        "       ",
    }));
    EXPECT_EQ(ScreenBackgrounds(4, 9, 37, 43), (Rows{
        "1111111",
        "1222211",
        "1222201",
        "1222201",
        "1100001",
        "1111111",
    }));
}

TEST_F(BoxesTest, FixedPositionWithUncentredLines) {
    StoreLine(BoxLines[1], "long line");
    StoreLine(BoxLines[2], "ab");
    ShowBox(10, 4);
    EXPECT_EQ(ScreenGlyphs(4, 7, 10, 24), (Rows{
        "╔═══════════╗  ",
        "║ long line ║  ",
        "║ ab        ║  ",
        "╚═══════════╝  ",
    }));
    EXPECT_EQ(ScreenBackgrounds(5, 6, 10, 24), (Rows{"222222222222201", "222222222222201"}));
}

TEST_F(BoxesTest, NegativeColumnOnlyPlacesTheColumn) {
    StoreLine(BoxLines[1], "x");
    ShowBox(-1, 3);
    EXPECT_EQ(BoxX, 38);
    EXPECT_EQ(ScreenGlyphs(3, 3, 38, 42)[0], "╔═══╗");
}

TEST_F(BoxesTest, CloseRightAfterShowRestoresEverything) {
    PatternedScreen();
    MoveCursor(7, 9);
    Page before = PageNow();
    StoreLine(BoxLines[1], "hello");
    ShowBox(-1, -1);
    EXPECT_NE(PageNow(), before);
    CloseBox();
    EXPECT_EQ(PageNow(), before);
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CursorRow(), 9);
    EXPECT_EQ(LineCount, 0);
    EXPECT_EQ(BoxLines[1].length, 0);
    EXPECT_EQ(SaveDepth, 0);
}

TEST_F(BoxesTest, NestedBoxesCloseInReverse) {
    PatternedScreen();
    Page empty = PageNow();
    StoreLine(BoxLines[1], "outer box");
    ShowBox(-1, 3);
    Page outer = PageNow();
    StoreLine(BoxLines[1], "inner");
    ShowBox(-1, 5);
    CloseBox();
    EXPECT_EQ(PageNow(), outer);
    CloseBox();
    EXPECT_EQ(PageNow(), empty);
}

TEST_F(BoxesTest, CloseWithNothingSavedOnlyEmptiesLines) {
    PatternedScreen();
    Page before = PageNow();
    StoreLine(BoxLines[3], "x");
    CloseBox();
    EXPECT_EQ(PageNow(), before);
    EXPECT_EQ(BoxLines[3].length, 0);
    EXPECT_EQ(SaveDepth, 0);
}

TEST_F(BoxesTest, ElevenBoxesKeepTenScreens) {
    uint32_t free_at_start = HeapBytesFree();
    std::vector<Page> before;  // before[k]: the screen before box k+1
    for (int k = 0; k < 11; ++k) {
        before.push_back(PageNow());
        StoreLine(BoxLines[1], std::string(size_t(k + 1), char('A' + k)));
        ShowBox(int16_t(2 + 3 * k), int16_t(1 + 2 * k));
    }
    EXPECT_EQ(SaveDepth, 10);
    EXPECT_EQ(free_at_start - HeapBytesFree(), 10 * 4016u);  // ten blocks of 4002, in paragraphs
    CloseBox();
    EXPECT_EQ(PageNow(), before[10]);  // the eleventh box goes
    CloseBox();
    EXPECT_EQ(PageNow(), before[8]);   // the ninth and tenth go together
    for (int k = 7; k >= 0; --k) {
        CloseBox();
        EXPECT_EQ(PageNow(), before[size_t(k)]) << k;
    }
    EXPECT_EQ(SaveDepth, 0);
    CloseBox();
    EXPECT_EQ(PageNow(), before[0]);
    EXPECT_EQ(HeapBytesFree(), free_at_start);
}

TEST_F(BoxesTest, BoxOpenedWhileParkedLeavesTheCursorOnClose) {
    StoreLine(BoxLines[1], "first");
    ShowBox(-1, 3);  // parks the cursor
    StoreLine(BoxLines[1], "second");
    ShowBox(-1, 10);  // saves column 2, row 26
    MoveCursor(5, 5);
    CloseBox();
    EXPECT_EQ(CursorColumn(), 5);
    EXPECT_EQ(CursorRow(), 5);
}

TEST_F(BoxesTest, MonochromePageIsSavedAndRestored) {
    VideoModeByte() = 7;
    EXPECT_EQ(VideoSegment(), 0xB000);
    ClearWindow();
    Page before = PageNow();
    StoreLine(BoxLines[1], "mono");
    ShowBox(-1, -1);
    EXPECT_EQ(Memory[0xB0000 + 2 * (10 * 80 + 35)], 201);  // drawn on the mono page
    CloseBox();
    EXPECT_EQ(PageNow(), before);
}

// A box too wide or too low shows what lies on the screen and nothing else.
TEST_F(BoxesTest, BoxesOffTheScreenAreClipped) {
    StoreLine(BoxLines[1], std::string(76, 'W'));
    ShowBox(-1, 10);  // column 0: the left frame and the shadow's last column are off
    EXPECT_EQ(BoxX, 0);
    EXPECT_EQ(ScreenGlyphs(10, 10, 1, 3)[0], "═══");
    EXPECT_EQ(ScreenGlyphs(11, 11, 1, 3)[0], " WW");
    EXPECT_EQ(ScreenGlyphs(11, 11, 76, 80)[0], "WW ║ ");  // the shadow takes column 80
    EXPECT_EQ(ScreenBackgrounds(12, 13, 1, 80)[1], std::string(80, '0'));  // shadow row, cols 1..80
    EXPECT_EQ(ActiveWindow.x1, 1);
    EXPECT_EQ(ActiveWindow.x2, 80);
    CloseBox();

    ClearWindow();
    StoreLine(BoxLines[1], "low");
    ShowBox(70, 24);  // bottom frame, shadow row and the bottom-right cell are off the page
    EXPECT_EQ(ScreenGlyphs(1, 1, 1, 5)[0], "     ");  // nothing scrolled
    EXPECT_EQ(ScreenGlyphs(24, 25, 70, 76), (Rows{"╔═════╗", "║ low ║"}));
    EXPECT_EQ(ScreenGlyphs(25, 25, 76, 80)[0], "║    ");
    EXPECT_EQ(ActiveWindow.y1, 1);
    EXPECT_EQ(ActiveWindow.y2, 25);
    CloseBox();

    ClearWindow();
    StoreLine(BoxLines[1], "0123456789");
    ShowBox(70, 24);  // the text would reach the bottom-right cell, where a write scrolls the page
    EXPECT_EQ(ScreenGlyphs(23, 25, 70, 80), (Rows{"           ", "╔══════════", "║ 01234567 "}));
}

// The frame's own last cell, in the bottom-right corner of the page, is left unwritten as the
// text's is: writing there would scroll every row up by one.
TEST_F(BoxesTest, FrameInTheBottomRightCornerLeavesTheLastCellUnwritten) {
    PatternedScreen();
    Page before = PageNow();
    StoreLine(BoxLines[1], "abc");
    ShowBox(74, 23);  // the right frame in column 80, the bottom frame in row 25
    EXPECT_EQ(ScreenGlyphs(23, 25, 74, 80), (Rows{"╔═════╗", "║ abc ║", "╚═════ "}));
    size_t above_box = 22 * ScreenColumns * 2;
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + above_box, PageNow().begin())) << "the page scrolled";
}

using BoxesDeathTest = BoxesTest;

TEST_F(BoxesDeathTest, HeapExhaustionEndsBeforeDrawing) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            HeapEnd = HeapStart + 4000;
            std::atexit([] { std::fprintf(stderr, "[%c]", CharacterAt(38, 10)); });
            StoreLine(BoxLines[1], "x");
            ShowBox(-1, -1);
        },
        testing::ExitedWithCode(203), "^Runtime error 203 at GetHeapBlock.*\\s\\[ \\]$");
}

TEST_F(BoxesDeathTest, PendingFailureEndsAfterFillBeforeFrame) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            std::atexit([] {
                std::fprintf(stderr, "[%c%c%c]", CharacterAt(BoxX, BoxY), '0' + (AttributeAt(BoxX, BoxY) >> 4),
                             '0' + (AttributeAt(BoxX + 5, BoxY + 3) >> 4));
            });
            StoreLine(BoxLines[1], "text");
            LastIoResult = FileNotFound;
            ShowBox(-1, -1);
        },
        testing::ExitedWithCode(2), "^Runtime error 002 at FrameCharacter.*\\s\\[ 20\\]$");
}
