// The terminal host: mirrors the emulated text screen to a real terminal and turns its input
// into keys and mouse events. Without a terminal the input is a byte stream of keys and nothing
// is drawn; before StartHost, and after ResetHost, there is no host at all and the input has
// already ended. It defines what pc/host.h declares.
#pragma once

enum class HostKind { None, Stream, Terminal };

extern HostKind InputKind;  // where keys come from

// Decide the host's kind and take the terminal when there is one. A screen terminal that
// cannot show the page (TERM dumb, empty or unset) ends the process at once: one line on
// standard error, exit 1, the terminal untouched.
void StartHost();
void ResetHost();
// Standard input, output or error closed when the program started is /dev/null opened for
// reading: an ended input, and output that fails as it would have on the closed descriptor, but
// no file the program opens can take one of those numbers. main does this first, for the
// command line as for the screen.
void OpenClosedStandardFiles();  // no host: nothing decoded, the mirror forgotten, the input ended
