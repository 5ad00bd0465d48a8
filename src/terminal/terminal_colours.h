// How many colours the screen terminal shows, as its environment tells: terminfo's `colors` for
// TERM, read from the compiled entry where the terminal's own library looks for it, where it
// names fewer than 256 (a terminal of 8 colours, GNU screen's, has no more whatever COLORTERM
// its shell inherited); else 24-bit colour where COLORTERM says so (truecolor, 24bit); else the
// entry's count, or 256, as most terminals have, where no entry tells.
#pragma once

constexpr int TrueColourCount = 1 << 24;
int TerminalColourCount();
// TerminalColourCount is TrueColourCount; the terminfo entry is read only where COLORTERM says
// so, which a program's start can then afford.
bool TerminalShowsTrueColour();
