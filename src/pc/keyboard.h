// BIOS keyboard: the buffer of key events that the host fills, and the two reads
// the rest of the program uses. An event is a character code and a scan code; an extended key
// has character code 0 and is read twice: 0, then its scan code.
#pragma once
#include <cstdint>

extern bool CtrlBreakPending;  // raised by the host; acted on at the next key read or write

constexpr int KeyBufferSize = 16;  // events the buffer holds at most

// Character codes of the keys the program acts on, as ReadKeyCode gives them.
constexpr uint8_t BackspaceKey = 8;
constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscKey = 27;

bool PutKeyEvent(uint8_t character, uint8_t scan_code);  // false, and nothing kept, when full
int KeyBufferRoom();  // events that can still be put
void ClearKeyboard();  // empty buffer, no held scan code, no Ctrl-Break
void DropKeyEvents();  // empty buffer; a held scan code (half of a key read) and Ctrl-Break stay

bool KeyAvailable();    // a key or a held scan code waits; never blocks
uint8_t ReadKeyCode();  // waits for a key; once the input has ended, every read gives EscKey
