// Keyboard and mouse input as one stream of one-byte key codes. A mouse movement away from the
// screen centre is a direction code, a button press is a code of its own; the mouse driver on
// interrupt 0x33 is used only when vector 0x33 shows one is installed.
#pragma once
#include <cstdint>

constexpr uint8_t KeyNone = 126;              // left by FlushInput (also the tilde key)
constexpr uint8_t KeyMouseRight = 170;
constexpr uint8_t KeyMouseLeft = 171;
constexpr uint8_t KeyMouseDown = 172;
constexpr uint8_t KeyMouseUp = 173;
constexpr uint8_t KeyMouseLeftButton = 174;
constexpr uint8_t KeyMouseRightButton = 175;

// The driver's AX, BX, CX and DX: each request sets only the words it needs; after every
// request all four hold what the driver returned.
struct MouseWords {
    uint16_t ax, bx, cx, dx;
};

extern uint8_t LastKey;        // the code of the latest ReadInputKey; 126 after FlushInput
extern bool ExtendedKey;       // the latest ReadInputKey gave the 0 that starts an extended key
extern uint16_t MouseX;        // the pointer at the latest MouseRead, in driver units
extern uint16_t MouseY;
extern bool LeftButtonDown;    // the buttons at the latest MouseRead
extern bool RightButtonDown;
extern MouseWords MouseRequest;  // the request block, kept between requests

bool MousePresent();  // vector 0x33 leads to a driver: not empty, not a bare interrupt return
void MouseCall(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx);
void MouseHide();
void MouseRead(uint16_t& x, uint16_t& y, bool& left, bool& right);
void MouseMoveTo(int16_t x, int16_t y);
void WaitMouseRelease();  // returns once no button is held; asks nothing when none was
uint8_t ReadInputKey();   // waits for a key or a mouse gesture; sets LastKey and ExtendedKey
void FlushInput();        // a held button waited out, waiting keys dropped, LastKey = 126
