#include "boxkit/boxes.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "boxkit/box_lines.h"
#include "pc/console.h"
#include "pc/exits.h"
#include "pc/heap.h"
#include "pc/memory.h"

uint8_t BoxFg;  // the four colours are set by ToolkitInit
uint8_t BoxBg;
uint8_t ShadowColor;
uint8_t FrameFg;
uint8_t SaveDepth;
uint32_t ScreenStack[ScreenStackLimit + 1];

// A box that does not lie wholly on the screen shows only what does. A cell can be drawn when
// it is on the page, except the bottom-right one: writing there would scroll the whole screen.
static bool Drawable(int column, int row) {
    bool on_page = column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenRows;
    return on_page && !(column == ScreenColumns && row == ScreenRows);
}

// Clears the part of the rectangle that lies on the screen, in the current background.
static void ClearOnScreen(int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 1), y1 = std::max(y1, 1);
    x2 = std::min(x2, ScreenColumns), y2 = std::min(y2, ScreenRows);
    if (x1 > x2 || y1 > y2) return;
    ConsoleWindow(x1, y1, x2, y2);
    ClearWindow();
}

static void FrameCharacter(int column, int row, char character) {
    if (Drawable(column, row)) {
        MoveCursor(column, row);
        ConsoleWrite(std::string_view(&character, 1));
    }
    CheckIo();
}

static void FrameLine(int row, int w, char left, char right) {
    FrameCharacter(BoxX, row, left);
    for (int i = 1; i <= w + 2; ++i) FrameCharacter(BoxX + i, row, FrameHorizontal);
    FrameCharacter(BoxX + w + 3, row, right);
}

void DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h) {
    BoxX = x;
    BoxY = y;
    if (BoxX < 1 || BoxY < 1) AutoPlace();
    PushScreen();
    SetTextBackground(ShadowColor);
    ClearOnScreen(BoxX + 1, BoxY + 1, BoxX + w + 4, BoxY + h + 2);
    SetTextBackground(BoxBg);
    ClearOnScreen(BoxX, BoxY, BoxX + w + 3, BoxY + h + 1);
    ConsoleWindow(1, 1, ScreenColumns, ScreenRows);
    SetTextColor(FrameFg);
    FrameLine(BoxY, w, FrameTopLeft, FrameTopRight);
    for (int j = 1; j <= h; ++j) {
        FrameCharacter(BoxX, BoxY + j, FrameVertical);
        FrameCharacter(BoxX + w + 3, BoxY + j, FrameVertical);
    }
    FrameLine(BoxY + h + 1, w, FrameBottomLeft, FrameBottomRight);
    ParkCursor();
}

// Writes the part of line i that lies on the screen, from column BoxX + 2 of row BoxY + i.
static void ShowLine(int i) {
    std::string_view text = LineText(BoxLines[i]);
    int row = BoxY + i, first = BoxX + 2;
    int skip = std::max(0, 1 - first);
    int last_column = row == ScreenRows ? ScreenColumns - 1 : ScreenColumns;
    int room = std::max(0, last_column - (first + skip) + 1);
    if (row >= 1 && row <= ScreenRows && skip <= int(text.size())) {
        MoveCursor(first + skip, row);
        ConsoleWrite(text.substr(size_t(skip), size_t(room)));
    }
    CheckIo();
}

void ShowBox(int16_t x, int16_t y) {
    BoxX = x;
    BoxY = y;
    MeasureLines();
    DrawFrame(BoxX, BoxY, MaxWidth, LineCount);
    SetTextColor(BoxFg);
    SetTextBackground(BoxBg);
    for (int i = 1; i <= LineCount; ++i) ShowLine(i);
    ParkCursor();
}

uint16_t VideoSegment() { return TextPageSegment(); }

void PushScreen() {
    if (SaveDepth < ScreenStackLimit) {
        ++SaveDepth;
    } else {
        FreeHeapBlock(ScreenStack[SaveDepth]);  // the tenth screen is lost
    }
    uint32_t block = GetHeapBlock(SavedScreenBytes);
    ScreenStack[SaveDepth] = block;
    ScreenStack[0] = LinearAddress(VideoSegment(), 0);
    std::memcpy(&Memory[block], &Memory[ScreenStack[0]], TextPageBytes);
    Memory[block + TextPageBytes] = uint8_t(CursorColumn());
    Memory[block + TextPageBytes + 1] = uint8_t(CursorRow());
}

void CloseBox() {
    if (SaveDepth > 0) {
        uint32_t block = ScreenStack[SaveDepth];
        std::memcpy(&Memory[ScreenStack[0]], &Memory[block], TextPageBytes);
        MoveCursor(Memory[block + TextPageBytes], Memory[block + TextPageBytes + 1]);
        FreeHeapBlock(block);
        --SaveDepth;
    }
    ClearLines();
}

void ParkCursor() { SetHardwareCursor(1, ScreenRows); }
