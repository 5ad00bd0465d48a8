#include "pc/mouse_driver.h"
#include <algorithm>
#include <deque>
#include "pc/exits.h"
#include "pc/host.h"
#include "pc/keyboard.h"

static uint16_t PointerX, PointerY;  // the pointer, clamped to the screen
static uint8_t ButtonState;          // LeftButtonBit | RightButtonBit as the driver knows them
bool PointerShown;

static std::deque<MouseEvent> PendingEvents;  // reported by the host, not yet seen by a read
static bool MouseCellKnown;        // a report has set the reference cell
static int MouseColumn, MouseRow;  // the reference cell, from 1
static uint8_t MouseButtons;       // the buttons of the last report

void QueueMouseEvent(MouseEvent event) {
    bool full = PendingEvents.size() >= size_t(MouseQueueSize);
    if (full && PendingEvents.back().buttons == event.buttons) {
        PendingEvents.back().dx += event.dx;
        PendingEvents.back().dy += event.dy;
        return;
    }
    PendingEvents.push_back(event);
}

void ReportMouseCell(int column, int row, uint8_t buttons) {
    if (column < 1 || row < 1) return;
    int dx = MouseCellKnown ? CellUnits * (column - MouseColumn) : 0;
    int dy = MouseCellKnown ? CellUnits * (row - MouseRow) : 0;
    if (MouseCellKnown || buttons != MouseButtons) QueueMouseEvent({dx, dy, buttons});
    MouseButtons = buttons;
    MouseCellKnown = true;
    MouseColumn = column;
    MouseRow = row;
}

uint8_t ReportedButtons() { return MouseButtons; }

bool MouseEventsPending() { return !PendingEvents.empty(); }
void DropMouseEvents() { PendingEvents.clear(); }

void ResetMouseDriver() {
    PointerX = PointerCentreX;
    PointerY = PointerCentreY;
    ButtonState = 0;
    PointerShown = true;
    DropMouseEvents();
    MouseCellKnown = false;
    MouseButtons = 0;
}

static uint16_t MovedClamped(uint16_t position, int delta, uint16_t maximum) {
    return uint16_t(std::clamp(position + delta, 0, int(maximum)));
}

static void ApplyNextMouseEvent() {
    if (PendingEvents.empty()) return;
    MouseEvent event = PendingEvents.front();
    PendingEvents.pop_front();
    PointerX = MovedClamped(PointerX, event.dx, PointerMaxX);
    PointerY = MovedClamped(PointerY, event.dy, PointerMaxY);
    ButtonState = event.buttons & (LeftButtonBit | RightButtonBit);
}

void MouseDriver(RegisterRecord& regs) {
    switch (regs.ax) {
    case HidePointerRequest:
        PointerShown = false;
        return;
    case ReadMouseRequest:
        TakeHostTurn(MouseEventsPending(), true);  // a poll of the buttons, in a loop that input ends
        if (CtrlBreakPending) CtrlBreakExit();  // a loop that waits for a release only ends here
        ApplyNextMouseEvent();
        regs.bx = ButtonState;
        regs.cx = PointerX;
        regs.dx = PointerY;
        return;
    case MovePointerRequest:
        PointerX = MovedClamped(0, int16_t(regs.cx), PointerMaxX);
        PointerY = MovedClamped(0, int16_t(regs.dx), PointerMaxY);
        return;
    }
}
