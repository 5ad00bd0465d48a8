// The terminal host: mirrors the emulated text screen to a real terminal and turns its input
// into keys and mouse events. Without a terminal the input is a byte stream of keys and nothing
// is drawn; before StartHost, and after ResetHost, there is no host at all and the input has
// already ended. It defines what pc/host.h declares.
#pragma once

enum class HostKind { None, Stream, Terminal };

extern HostKind InputKind;  // where keys come from

// StartHost (pc/host.h) decides the host's kind and takes the terminal when there is one. A
// screen terminal that cannot show the page (TERM dumb, empty or unset) ends the process at
// once: one line on standard error, exit 1, the terminal untouched.
void ResetHost();  // no host: nothing decoded, the mirror forgotten, the input ended
