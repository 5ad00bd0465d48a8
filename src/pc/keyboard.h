// BIOS keyboard: the buffer of key events that the program reads, the queue of key events the
// host hands in ahead of it, and the two reads the rest of the program uses. An event is a
// character code and a scan code; an extended key has character code 0 and is read twice: 0,
// then its scan code.
#pragma once
#include <cstdint>

extern bool CtrlBreakPending;  // raised by the host; acted on at the next key read or write

constexpr int KeyBufferSize = 16;  // events the BIOS buffer holds at most
// Events held ahead of the buffer at most: about what a terminal's own input queue holds, so
// that a paste waits here as it would in the terminal, and a flood beyond it is dropped.
constexpr int KeyQueueSize = 4096;

// Character codes of the keys the program acts on, as ReadKeyCode gives them.
constexpr uint8_t BackspaceKey = 8;
constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscKey = 27;

// The host hands in a key. It goes into the buffer while the buffer has room and nothing waits
// ahead of it, else to the back of the queue; each key read moves the queue's oldest into the
// buffer, so keys arrive in order as if typed slowly. False, and the key dropped, when the
// queue is full.
bool QueueKeyEvent(uint8_t character, uint8_t scan_code);
void ClearKeyboard();  // empty buffer and queue, no held scan code, no Ctrl-Break
void DropKeyEvents();  // empty buffer and queue; a held scan code (half of a key read) and Ctrl-Break stay

bool KeyAvailable();    // a key or a held scan code waits; never blocks
uint8_t ReadKeyCode();  // waits for a key; once the input has ended, every read gives EscKey
