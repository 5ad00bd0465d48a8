// The mirror: brings a terminal from the last text page it was sent to the text page now, with
// only the cells that changed, then puts its cursor at the hardware cursor (hidden while that
// is parked below the last row or lies off the terminal). The page sits at the terminal's
// top-left corner; a larger terminal keeps its own contents around it. The terminal is expected
// to have auto-wrap off, so that writing the last column neither wraps nor scrolls.
#pragma once
#include <string>

// The terminal's size, as the host last read it; the page's cells beyond it are not shown.
extern int TerminalRows, TerminalColumns;

// The terminal's contents are unknown (start, resize): the next mirror redraws everything that
// fits in TerminalRows x TerminalColumns.
void ForgetMirror();

// Appends to out the bytes of one mirror; nothing when nothing changed.
void BuildMirror(std::string& out);

// CUP: the cursor to a cell counted from 0, in its shortest form.
std::string CursorPositionCode(int row, int column);
