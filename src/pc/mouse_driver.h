// The mouse driver behind interrupt 0x33: a pointer position in 0..639 by 0..199 (8 units to a
// character cell) and two buttons. The host reports the cells the real mouse is over
// (ReportMouseCell, pc/host_calls.h), which the driver turns into events; each read request
// takes in at most one of them, so a press is seen by at least one read before the release
// that followed it.
#pragma once
#include <cstdint>
#include "pc/host_calls.h"
#include "pc/registers.h"

constexpr uint16_t PointerMaxX = 639;
constexpr uint16_t PointerMaxY = 199;
constexpr uint16_t PointerCentreX = 320;  // the screen centre, where the pointer starts
constexpr uint16_t PointerCentreY = 100;
constexpr int CellUnits = 8;  // driver units to a character cell
constexpr int MouseQueueSize = 32;  // events kept apart; beyond, a movement joins the one before

// The requests of AX that the driver serves.
constexpr uint16_t HidePointerRequest = 2;
constexpr uint16_t ReadMouseRequest = 3;     // BX buttons, CX x, DX y
constexpr uint16_t MovePointerRequest = 4;   // to (CX, DX)

// A movement in driver units and the button bits after it.
struct MouseEvent {
    int dx, dy;
    uint8_t buttons;
};

extern bool PointerShown;  // the driver draws no pointer: hiding is remembered, for the tests to see

void QueueMouseEvent(MouseEvent event);  // a long queue merges movements with the same buttons
bool MouseEventsPending();               // reported events that no read has taken yet
void DropMouseEvents();                  // forgets them; the driver's pointer and buttons stay
void ResetMouseDriver();  // centre, no buttons, nothing queued, pointer shown, no reference cell

// Serves the three requests above; others do nothing. A read acts on Ctrl-Break as a key
// read does, so that no wait outlives Ctrl-C.
void MouseDriver(RegisterRecord& regs);
