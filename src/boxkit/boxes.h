// Box display and the screen stack: a framed, shadowed box showing BoxLines, drawn over a
// saved copy of the whole text screen, and CloseBox, which puts the newest copy back. A copy is
// a 4002-byte block from the heap: the 4000 bytes of the text page, then the cursor column and
// row. The stack holds at most ten copies; an eleventh replaces the tenth.
#pragma once
#include <cstdint>

#include "pc/memory.h"

constexpr int ScreenStackLimit = 10;
constexpr uint32_t SavedScreenBytes = TextPageBytes + 2;  // the page, the cursor column and row

// The frame's double lines in the PC's character set.
constexpr char FrameTopLeft = char(201), FrameTopRight = char(187);
constexpr char FrameBottomLeft = char(200), FrameBottomRight = char(188);
constexpr char FrameHorizontal = char(205), FrameVertical = char(186);

extern uint8_t BoxFg;        // colour of the box's text
extern uint8_t BoxBg;        // the box's fill, behind its text and frame
extern uint8_t ShadowColor;  // background of the shadow
extern uint8_t FrameFg;      // colour of the frame characters

extern uint8_t SaveDepth;  // saved screens, 0..10
// Entry 0: the text page found by the latest PushScreen; entries 1..SaveDepth: the saved
// screens, as linear addresses.
extern uint32_t ScreenStack[ScreenStackLimit + 1];

void ShowBox(int16_t x, int16_t y);  // a negative coordinate is placed automatically
void CloseBox();                     // the newest saved screen back; BoxLines emptied either way
void DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h);
void PushScreen();                   // RunErrorExit(203) when the heap has no block left
uint16_t VideoSegment();             // TextPageSegment of the PC, as PushScreen finds the page through it
void ParkCursor();                   // the cursor one row below the screen, where nobody sees it
