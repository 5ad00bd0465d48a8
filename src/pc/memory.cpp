/*
 * Keeps the emulated memory in one byte array, read as little-endian words or through references
 * into it.
 */
#include "pc/memory.h"

uint8_t Memory[MemorySize];

uint16_t ReadWord(uint32_t address) {
    // At the last address the high byte wraps round to address 0.
    return uint16_t(Memory[address] | Memory[(address + 1) & (MemorySize - 1)] << 8);
}

void WriteWord(uint32_t address, uint16_t value) {
    Memory[address] = uint8_t(value);
    Memory[(address + 1) & (MemorySize - 1)] = uint8_t(value >> 8);
}

uint8_t& VideoModeByte() { return Memory[VideoModeAddress]; }
uint8_t& CursorColumnByte() { return Memory[CursorPositionAddress]; }
uint8_t& CursorRowByte() { return Memory[CursorPositionAddress + 1]; }

uint16_t TextPageSegment() { return VideoModeByte() == 7 ? MonoTextSegment : ColourTextSegment; }

uint8_t* TextScreen() { return &Memory[LinearAddress(TextPageSegment(), 0)]; }

// Two bytes a cell, counted from 0: column 1, row 1 of 80 columns is offset 162.
uint8_t* TextCell(int column, int row) { return TextScreen() + 2 * (row * ScreenColumns + column); }
