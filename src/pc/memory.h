// The emulated PC's one-megabyte real-mode address space. Everything the machine keeps is bytes
// in it: the interrupt vector table at 0000:0000, the BIOS data area at 0040:0000, the free
// memory the heap hands out, the text page in video memory, and the entry points of our own
// BIOS, DOS and mouse driver code in the ROM area.
#pragma once
#include <cstdint>

constexpr uint32_t MemorySize = 0x100000;
extern uint8_t Memory[MemorySize];  // the address space itself

// Linear address of segment:offset, wrapping at one megabyte as a real-mode PC without A20 does.
constexpr uint32_t LinearAddress(uint16_t segment, uint16_t offset) {
    return ((uint32_t(segment) << 4) + offset) & (MemorySize - 1);
}

constexpr uint32_t VideoModeAddress = 0x0449;       // BIOS data: current video mode
constexpr uint32_t CursorPositionAddress = 0x0450;  // BIOS data: page 0 cursor, column then row
constexpr uint16_t ColourTextSegment = 0xB800;      // text page in every mode but 7
constexpr uint16_t MonoTextSegment = 0xB000;        // text page in mode 7
constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int TextPageBytes = ScreenColumns * ScreenRows * 2;

uint16_t ReadWord(uint32_t address);  // little-endian, as the processor stores words
void WriteWord(uint32_t address, uint16_t value);

uint8_t& VideoModeByte();     // the BIOS video-mode byte at 0040:0049
uint8_t& CursorColumnByte();  // the BIOS cursor of page 0 at 0040:0050, counted from 0
uint8_t& CursorRowByte();     // beside it at 0040:0051
uint16_t TextPageSegment();   // 0xB000 in mode 7, else 0xB800
uint8_t* TextScreen();        // the 2000 cells (character, attribute) of the current text page
uint8_t* TextCell(int column, int row);  // one of them, counted from 0: [0] character, [1] attribute
