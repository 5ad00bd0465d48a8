// The mirror: brings a terminal from the last text page it was sent to the text page now, with
// only the cells that changed, then puts its cursor at the hardware cursor (hidden while that
// is parked below the last row or lies off the terminal). The page sits at the terminal's
// top-left corner; a larger terminal keeps its own contents around it. The terminal is expected
// to have auto-wrap off, so that writing the last column neither wraps nor scrolls.
#pragma once
#include <string>

// The terminal's size, as the host last read it; the page's cells beyond it are not shown.
extern int TerminalRows, TerminalColumns;
// The terminal shows 24-bit colour: the PC's sixteen colours are sent as their own red, green and
// blue (SGR 38;2 and 48;2), exactly as the PC shows them; else as the terminal's ANSI colours
// (SGR 30..37, 90..97 and 40..47), which its theme chooses.
extern bool ColoursExact;

// The terminal's contents are unknown (start, resize): the next mirror redraws everything that
// fits in TerminalRows x TerminalColumns.
void ForgetMirror();

// Appends to out the bytes of one mirror; nothing when nothing changed.
void BuildMirror(std::string& out);

// CUP: the cursor to a cell counted from 0, in its shortest form.
std::string CursorPositionCode(int row, int column);
