/*
 * Merges keyboard and mouse into one code per call by using the pointer as a joystick: it is put
 * at the centre, and its drift from there becomes a direction. Each mouse request goes through the
 * shared MouseRequest block and MouseCall to the driver's interrupt. The button flags persist
 * between calls, so the next read can wait for a release before it polls again.
 */
#include "boxkit/input.h"
#include "pc/dos.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"

uint8_t LastKey;
bool ExtendedKey;
uint16_t MouseX;
uint16_t MouseY;
bool LeftButtonDown;
bool RightButtonDown;
MouseWords MouseRequest;

constexpr uint16_t DeadZone = 8;   // a pointer this far from the centre has not moved

bool MousePresent() {
    uint16_t segment, offset;
    GetInterruptVector(MouseInterrupt, segment, offset);
    if (segment == 0 && offset == 0) return false;
    // A vector may be set yet lead straight to an interrupt return, which would leave the
    // registers unanswered; the first byte of the handler tells the two apart.
    return Memory[LinearAddress(segment, offset)] != InterruptReturnOpcode;
}

void MouseCall(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
    InterruptRegisters.ax = ax;
    InterruptRegisters.bx = bx;
    InterruptRegisters.cx = cx;
    InterruptRegisters.dx = dx;
    CallInterrupt(MouseInterrupt, InterruptRegisters);
    ax = InterruptRegisters.ax;
    bx = InterruptRegisters.bx;
    cx = InterruptRegisters.cx;
    dx = InterruptRegisters.dx;
}

// MouseCall takes references, so the driver's answers overwrite the request words. A request must
// therefore set every word it depends on.
static void MouseRequestCall() {
    MouseCall(MouseRequest.ax, MouseRequest.bx, MouseRequest.cx, MouseRequest.dx);
}

void MouseHide() {
    MouseRequest.ax = HidePointerRequest;
    MouseRequestCall();
}

void MouseRead(uint16_t& x, uint16_t& y, bool& left, bool& right) {
    MouseRequest.ax = ReadMouseRequest;
    MouseRequestCall();
    x = MouseRequest.cx;
    y = MouseRequest.dx;
    left = (MouseRequest.bx & LeftButtonBit) != 0;
    right = (MouseRequest.bx & RightButtonBit) != 0;
}

void MouseMoveTo(int16_t x, int16_t y) {
    MouseRequest.ax = MovePointerRequest;
    MouseRequest.cx = uint16_t(x);
    MouseRequest.dx = uint16_t(y);
    MouseRequestCall();
}

void WaitMouseRelease() {
    while (LeftButtonDown || RightButtonDown) MouseRead(MouseX, MouseY, LeftButtonDown, RightButtonDown);
}

// One poll of the driver: the movement code, or 0 when the pointer is still in the dead zone.
// Later tests override earlier ones, so a diagonal gives the vertical code.
static uint8_t MovementCode() {
    uint8_t code = 0;
    // The comparisons are strict: a pointer exactly 8 units off still counts as centred, 9 units
    // is a movement.
    if (MouseX > PointerCentreX + DeadZone) code = KeyMouseRight;
    if (MouseX < PointerCentreX - DeadZone) code = KeyMouseLeft;
    if (MouseY > PointerCentreY + DeadZone) code = KeyMouseDown;
    if (MouseY < PointerCentreY - DeadZone) code = KeyMouseUp;
    return code;
}

static uint8_t ReadMouseOrKey() {
    // Centring makes each call measure a fresh movement, and waiting for the release keeps one
    // held button from being reported by call after call.
    MouseMoveTo(PointerCentreX, PointerCentreY);
    WaitMouseRelease();
    uint8_t code = 0;
    for (;;) {
        MouseRead(MouseX, MouseY, LeftButtonDown, RightButtonDown);
        uint8_t movement = MovementCode();
        if (movement != 0) code = movement;
        if (LeftButtonDown || RightButtonDown || movement != 0 || KeyAvailable()) break;
    }
    // Later tests win here too: a button replaces a movement, the right button replaces the left,
    // and a waiting key replaces them all.
    if (LeftButtonDown) code = KeyMouseLeftButton;
    if (RightButtonDown) code = KeyMouseRightButton;
    if (KeyAvailable()) code = ReadKeyCode();
    return code;
}

uint8_t ReadInputKey() {
    ExtendedKey = false;
    uint8_t code = MousePresent() ? ReadMouseOrKey() : ReadKeyCode();
    if (code == 0) ExtendedKey = true;
    LastKey = code;
    return code;
}

void FlushInput() {
    if (MousePresent()) WaitMouseRelease();
    while (KeyAvailable()) LastKey = ReadKeyCode();
    // Set last, since the loop above leaves the final dropped key in LastKey.
    LastKey = KeyNone;
}
