// The PC text console: a window on the 80x25 text page, the current attribute, and teletype
// output that lands in video memory at once. Positions are columns and rows counted from 1,
// relative to the active window; the cursor is the hardware cursor of the video BIOS.
#pragma once
#include <cstdint>
#include <string_view>

struct TextWindow {
    int x1, y1, x2, y2;  // screen columns and rows of the corners, 1-based and inclusive
};

// The PC's sixteen text colours; the first eight are also the backgrounds.
constexpr uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
    LightGray = 7, DarkGray = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12,
    LightMagenta = 13, Yellow = 14, White = 15;

extern TextWindow ActiveWindow;     // where output goes; the whole screen at start-up
extern uint8_t CurrentAttribute;    // bits 0-3 text colour, 4-6 background, 7 blink

void StartConsole();  // switch a non-text video mode to mode 3, whole screen as the window

void ConsoleWindow(int x1, int y1, int x2, int y2);  // ignored unless 1<=x1<=x2<=80, 1<=y1<=y2<=25
void ClearWindow();                 // blank the window in CurrentAttribute, cursor to its corner
void MoveCursor(int column, int row);  // ignored when the cell lies outside the window
int CursorColumn();                 // relative to the window, even when the cursor is outside it
int CursorRow();
void SetTextColor(int colour);       // bits 0-3 := colour mod 16, blink := colour >= 16
void SetTextBackground(int colour);  // bits 4-6 := colour mod 8

// Writes at the cursor in CurrentAttribute, wrapping at the window's right edge and scrolling
// the window at its bottom. CR, LF, BS and BEL are teletype controls; every other byte is a
// glyph. Skipped while a file step has left LastIoResult pending; Ctrl-Break ends here.
void ConsoleWrite(std::string_view text);

void SetHardwareCursor(int column, int row);  // through interrupt 0x10, counted from 0

// Teletype output that ignores LastIoResult and raises no interrupt (the table may be what
// failed): the machine's own messages on its way out.
void WriteMachineMessage(std::string_view text);
