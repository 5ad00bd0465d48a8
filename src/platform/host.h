// The terminal host: mirrors the emulated text screen to a real terminal and turns its input
// into keys and mouse events. Without a terminal the input is a byte stream of keys and nothing
// is drawn; tests run with no host at all, where the input has already ended.
#pragma once

enum class HostKind { None, Stream, Terminal };

extern HostKind InputKind;    // where keys come from
extern bool ScreenShown;      // standard output is the terminal the screen is mirrored to
extern bool InputEnded;       // no more keys will come: every key read is Esc

void StartHost();             // decide the host's kind and take the terminal when there is one
// One turn: mirror, take in input, act on signals. found: the caller had something to take
// (a key, a mouse event) before the turn. may_wait: the caller is a poll loop that only input
// can end; when neither this turn nor the one before found or took in anything, the turn
// sleeps until input comes or a lone Esc's delay runs out. A terminal that has gone (its input
// ended or failed, or a write to it failed) ends the program as SIGHUP does.
void HostTurn(bool found, bool may_wait);
void RestoreTerminal();       // last mirror, then the terminal as we found it; once only
