// What the emulated PC asks of whatever hosts it: a turn while the program polls or waits,
// what it took given back before any exit, and two facts about its input and its screen. The
// host defines these (the terminal host in src/terminal/; a test build may link another), and
// the build links the PC with the host it chooses. Nothing in the PC knows more of its host.
#pragma once

extern bool ScreenShown;  // the text page is shown to the user: machine messages go on it
extern bool InputEnded;   // no more keys will come: every key read is Esc

void HostTurn(bool waiting);  // show the screen, then take in input; waiting: nothing else to do
void RestoreTerminal();       // before any exit: the last screen, then the host as it was found
