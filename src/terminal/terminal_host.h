// The terminal host: mirrors the emulated text screen to a real terminal and hands its input to
// the PC (pc/host_calls.h) as keys and mouse cells, through the xterm decoder. Without a terminal the input is a byte stream of keys and nothing
// is drawn; before StartHost, and after ResetHost, there is no host at all and the input has
// already ended. It defines what pc/host.h declares. Its turn acts on the signals that
// terminal/signals_and_modes catches, and takes and gives back the modes that module keeps.
#pragma once

enum class HostKind { None, Stream, Terminal };

extern HostKind InputKind;  // where keys come from

// A terminal's lone Esc is a key once no byte has followed it for this long: the keys that
// send sequences begin with Esc, and a terminal may send a sequence in more than one piece.
constexpr int EscDelayMs = 25;

// StartHost (pc/host.h) decides the host's kind and takes the terminal when there is one. A
// screen terminal that cannot show the page (TERM dumb, empty or unset) ends the process at
// once: one line on standard error, exit 1, the terminal untouched.
void ResetHost();  // no host: nothing decoded, the mirror forgotten, the input ended
