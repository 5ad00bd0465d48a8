#include "pc/console.h"
#include "pc/exits.h"
#include "pc/files.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/video_bios.h"

TextWindow ActiveWindow;
uint8_t CurrentAttribute;

static const TextWindow WholeScreen = {1, 1, ScreenColumns, ScreenRows};

void StartConsole() {
    uint8_t mode = VideoModeByte();
    if (mode > 3 && mode != 7) VideoModeByte() = 3;
    ActiveWindow = WholeScreen;
    CurrentAttribute = uint8_t(Black << 4 | LightGray);
}

// The hardware cursor, counted from 0 on the whole screen, as the video BIOS keeps it.
static int CursorX() { return CursorColumnByte(); }
static int CursorY() { return CursorRowByte(); }

static uint8_t* CellAt(int x, int y) { return TextCell(x, y); }

static void BlankRow(int y) {
    for (int x = ActiveWindow.x1 - 1; x < ActiveWindow.x2; ++x) {
        CellAt(x, y)[0] = ' ';
        CellAt(x, y)[1] = CurrentAttribute;
    }
}

void ConsoleWindow(int x1, int y1, int x2, int y2) {
    if (x1 < 1 || x1 > x2 || x2 > ScreenColumns || y1 < 1 || y1 > y2 || y2 > ScreenRows) return;
    ActiveWindow = {x1, y1, x2, y2};
    SetHardwareCursor(x1 - 1, y1 - 1);
}

void ClearWindow() {
    for (int y = ActiveWindow.y1 - 1; y < ActiveWindow.y2; ++y) BlankRow(y);
    SetHardwareCursor(ActiveWindow.x1 - 1, ActiveWindow.y1 - 1);
}

void MoveCursor(int column, int row) {
    int x = ActiveWindow.x1 - 1 + column - 1;
    int y = ActiveWindow.y1 - 1 + row - 1;
    if (column < 1 || row < 1 || x >= ActiveWindow.x2 || y >= ActiveWindow.y2) return;
    SetHardwareCursor(x, y);
}

int CursorColumn() { return CursorX() - ActiveWindow.x1 + 2; }
int CursorRow() { return CursorY() - ActiveWindow.y1 + 2; }

void SetTextColor(int colour) {
    CurrentAttribute = uint8_t((CurrentAttribute & 0x70) | (colour & 0x0F) | (colour >= 16 ? 0x80 : 0));
}

void SetTextBackground(int colour) {
    CurrentAttribute = uint8_t((CurrentAttribute & 0x8F) | (colour & 0x07) << 4);
}

static void ScrollWindowUp() {
    for (int y = ActiveWindow.y1 - 1; y < ActiveWindow.y2 - 1; ++y) {
        for (int x = ActiveWindow.x1 - 1; x < ActiveWindow.x2; ++x) {
            CellAt(x, y)[0] = CellAt(x, y + 1)[0];
            CellAt(x, y)[1] = CellAt(x, y + 1)[1];
        }
    }
    BlankRow(ActiveWindow.y2 - 1);
}

static void PutGlyph(int x, int y, uint8_t character) {
    if (x < 0 || x >= ScreenColumns || y < 0 || y >= ScreenRows) return;  // off the page
    CellAt(x, y)[0] = character;
    CellAt(x, y)[1] = CurrentAttribute;
}

// A cell for the hardware cursor, as the teletype leaves it.
struct CursorCell {
    int x, y;  // counted from 0 on the whole screen
};

// The teletype: one pass over the text, giving the cell where the text ends. A cursor parked
// below the window stands where a line feed from its last line would leave it, so the window
// scrolls up before the text, and all of the text lands on the page.
static CursorCell Teletype(std::string_view text) {
    int x = CursorX(), y = CursorY();
    if (y > ActiveWindow.y2 - 1 && !text.empty()) {
        ScrollWindowUp();
        y = ActiveWindow.y2 - 1;
    }
    for (unsigned char c : text) {
        switch (c) {
        case 7: break;  // the bell has no sound here
        case 8: if (x > ActiveWindow.x1 - 1) --x; break;
        case 10: ++y; break;
        case 13: x = ActiveWindow.x1 - 1; break;
        default: PutGlyph(x++, y, c);
        }
        if (x > ActiveWindow.x2 - 1) {
            x = ActiveWindow.x1 - 1;
            ++y;
        }
        if (y > ActiveWindow.y2 - 1) {
            ScrollWindowUp();
            y = ActiveWindow.y2 - 1;
        }
    }
    return {x, y};
}

void ConsoleWrite(std::string_view text) {
    if (CtrlBreakPending) CtrlBreakExit();
    if (LastIoResult != 0) return;
    CursorCell end = Teletype(text);
    SetHardwareCursor(end.x, end.y);  // one cursor update through the BIOS
}

// The message may tell that the interrupt table has failed: the cursor goes straight into the
// BIOS data, as the BIOS's own code keeps it, and no interrupt is raised.
void WriteMachineMessage(std::string_view text) {
    CursorCell end = Teletype(text);
    CursorColumnByte() = uint8_t(end.x);
    CursorRowByte() = uint8_t(end.y);
}

void SetHardwareCursor(int column, int row) {
    InterruptRegisters.ax = uint16_t(SetCursorRequest << 8);
    InterruptRegisters.bx = 0;
    InterruptRegisters.dx = uint16_t((row & 0xFF) << 8 | (column & 0xFF));
    CallInterrupt(VideoInterrupt, InterruptRegisters);
}
