// What the emulated PC asks of whatever hosts it: its start, a turn while the program polls or
// waits, what it took given back before any exit, and two facts about its mouse and its screen.
// The host defines these (the terminal host in src/terminal/, the web host in src/web/, the
// tests' headless host in tests/support/), and the build links the PC with the host it
// chooses. What a host hands the PC in return is pc/host_calls.h. Nothing in the PC knows more
// of its host.
#pragma once

extern bool ScreenShown;    // the text page is shown to the user: machine messages go on it
// The host reports what a mouse does: the machine's start installs the mouse driver behind
// interrupt 0x33. Without one the vector holds a bare return, and the program finds no mouse.
extern bool MouseReported;

// Takes what the host needs (a terminal, a page) and sets the facts above; before the
// machine starts, which reads MouseReported. A host that cannot show the page may end the
// process here, with one line on standard error and exit code 1.
void StartHost();

// One turn: show the screen, take in input (no more keys than KeyRoom says the PC keeps).
// may_sleep: the program is in a poll loop that only input can end, and nothing came in the
// turn before, so the turn sleeps until input comes (or a lone Esc's delay runs out). Returns
// whether the turn took in anything. A host whose user has gone ends the program as a
// hang-up signal does.
bool HostTurn(bool may_sleep);
void GiveBackHost();          // before any exit: the last screen, then the host as it was found

// The PC's devices call the host through this, which keeps the rule for when a turn may sleep:
// found, the caller had something to take (a key, a mouse event) before the turn; may_wait, the
// caller is a poll loop that only input can end. A turn sleeps only when neither it nor the
// turn before found or took in anything: one turn in each pass of such a loop (a key read, the
// mouse driver's read) may wait, so the loop sleeps instead of spinning, while a key that
// waits from a paste is taken at once.
void TakeHostTurn(bool found, bool may_wait);
