// What a host hands the emulated PC, and what it asks of it: the other half of the seam that
// pc/host.h begins. A host (the terminal, the web page, the tests' headless host) hands in keys,
// mouse changes, Ctrl-Break and the end of its input through these, asks how many keys the PC
// can still keep, and asks whether the text page changed; it reads the page itself from the
// PC's memory (pc/memory.h) and shows its glyphs by the code page (pc/codepage.h).
#pragma once
#include <cstdint>

// Character codes of the keys that hosts hand in and the program acts on.
constexpr uint8_t BackspaceKey = 8;
constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscKey = 27;

// The mouse's buttons, as bits of what a host reports and of what the driver answers.
constexpr uint8_t LeftButtonBit = 1;
constexpr uint8_t RightButtonBit = 2;

extern bool InputEnded;  // no more keys will come: every key read is Esc; so until StartInput

// A key event, a character code and a scan code (an extended key has character 0), into the
// BIOS buffer, or into the queue ahead of it when the buffer is full or keys wait there; keys
// arrive in order as if typed slowly. False, and the key dropped, when both are full: a host
// that hands in no more than KeyRoom says never loses one.
bool QueueKeyEvent(uint8_t character, uint8_t scan_code);
int KeyRoom();  // key events the buffer and the queue can still take

// The pointer is over a cell (column and row counted from 1, of the 80x25 page) with these
// buttons held. The first report only sets the reference cell: where the pointer is on the
// host's screen says nothing about where the driver has it, so only movements from there on
// count, 8 driver units to a cell; its button change counts all the same. A cell below 1 is none.
void ReportMouseCell(int column, int row, uint8_t buttons);
uint8_t ReportedButtons();  // the buttons the last report held

void DropInput();       // the keys and mouse events handed in and not read yet are forgotten
void RaiseCtrlBreak();  // Ctrl-C: acted on at the next key read, key write or mouse read
void StartInput();      // the host has input to hand in: key reads wait for it
void EndInput();        // the host's input has ended for good

// Whether the text page or the cursor differs from what the last call saw; true at the first
// call after the machine's start. A host shows the page again only when this says so.
bool TakePageChange();
void ResetHostCalls();  // the machine's start: no turn before, the page not seen yet
