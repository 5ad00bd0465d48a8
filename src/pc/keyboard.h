// BIOS keyboard: the buffer of key events that the program reads, the queue of key events the
// host hands in ahead of it, and the two reads the rest of the program uses. An event is a
// character code and a scan code; an extended key has character code 0 and is read twice: 0,
// then its scan code.
#pragma once
#include <cstdint>
#include "pc/host_calls.h"

extern bool CtrlBreakPending;  // raised by the host (RaiseCtrlBreak); acted on at the next key read or write

constexpr int KeyBufferSize = 16;  // events the BIOS buffer holds at most
// Events held ahead of the buffer at most: about what a terminal's own input queue holds. A
// host hands in no more than there is room for, and keeps the rest where they wait (the
// terminal's own input queue, the page's pending input).
constexpr int KeyQueueSize = 4096;

// The host hands keys in through pc/host_calls.h (QueueKeyEvent, KeyRoom), which also names the
// character codes of the keys the program acts on (EnterKey, EscKey, BackspaceKey).
void ClearKeyboard();  // empty buffer and queue, no held scan code, no Ctrl-Break
void DropKeyEvents();  // empty buffer and queue; a held scan code (half of a key read) and Ctrl-Break stay

bool KeyAvailable();    // a key or a held scan code waits; never blocks
uint8_t ReadKeyCode();  // waits for a key; once the input has ended, every read gives EscKey
