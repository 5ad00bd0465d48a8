// What the emulated PC asks of whatever hosts it: its start, a turn while the program polls or
// waits, what it took given back before any exit, and three facts about its input, its mouse and
// its screen. The host defines these (the terminal host in src/terminal/, the web host in
// src/web/; a test build may link another), and the build links the PC with the host it
// chooses. Nothing in the PC knows more of its host.
#pragma once

extern bool ScreenShown;    // the text page is shown to the user: machine messages go on it
extern bool InputEnded;     // no more keys will come: every key read is Esc
// The host reports what a mouse does: the machine's start installs the mouse driver behind
// interrupt 0x33. Without one the vector holds a bare return, and the program finds no mouse.
extern bool MouseReported;

// Takes what the host needs (a terminal, a page) and sets the facts above; before the
// machine starts, which reads MouseReported. A host that cannot show the page may end the
// process here, with one line on standard error and exit code 1.
void StartHost();

// One turn: show the screen, take in input. found: the caller had something to take (a key, a
// mouse event) before the turn. may_wait: the caller is a poll loop that only input can end;
// when neither this turn nor the one before found or took in anything, the turn sleeps until
// input comes or a lone Esc's delay runs out. A host whose user has gone ends the program as a
// hang-up signal does.
void HostTurn(bool found, bool may_wait);
void GiveBackHost();          // before any exit: the last screen, then the host as it was found
