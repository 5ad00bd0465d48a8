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

void QueueMouseEvent(MouseEvent event) {
    bool full = PendingEvents.size() >= size_t(MouseQueueSize);
    if (full && PendingEvents.back().buttons == event.buttons) {
        PendingEvents.back().dx += event.dx;
        PendingEvents.back().dy += event.dy;
        return;
    }
    PendingEvents.push_back(event);
}

bool MouseEventsPending() { return !PendingEvents.empty(); }
void DropMouseEvents() { PendingEvents.clear(); }

void ResetMouseDriver() {
    PointerX = PointerCentreX;
    PointerY = PointerCentreY;
    ButtonState = 0;
    PointerShown = true;
    DropMouseEvents();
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
        HostTurn(MouseEventsPending(), true);  // a poll of the buttons, in a loop that input ends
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
