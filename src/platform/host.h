// The terminal host: mirrors the emulated text screen to a real terminal and turns its input
// into keys and mouse events. Without a terminal the input is a byte stream of keys and nothing
// is drawn; tests run with no host at all, where the input has already ended.
#pragma once

enum class HostKind { None, Stream, Terminal };

extern HostKind InputKind;    // where keys come from
extern bool ScreenShown;      // standard output is the terminal the screen is mirrored to
extern bool InputEnded;       // no more keys will come: every key read is Esc

// Decide the host's kind and take the terminal when there is one. A screen terminal that
// cannot show the page (TERM dumb, empty or unset) ends the process at once: one line on
// standard error, exit 1, the terminal untouched.
void StartHost();
void HostTurn(bool waiting);  // mirror, then take in input; waiting: the program has nothing to do
void RestoreTerminal();       // last mirror, then the terminal as we found it; once only
