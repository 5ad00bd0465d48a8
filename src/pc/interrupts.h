// Software interrupts: the vector table as data in memory, and the one call that raises an
// interrupt with a register record (registers.h). Our BIOS video service, DOS services and
// mouse driver sit at entry points of their own; a vector holds a far pointer to one of them,
// to a bare interrupt return (0xCF), or nothing. What a vector holds is the whole truth about
// what is installed.
#pragma once
#include <cstdint>
#include "pc/registers.h"

extern RegisterRecord InterruptRegisters;  // the record every caller loads before CallInterrupt

// Entry points of our own resident code, as linear addresses.
constexpr uint32_t VideoBiosEntry = 0xFF065;     // F000:F065
constexpr uint32_t DosEntry = 0x00C00;           // 00C0:0000, inside the DOS kernel area
constexpr uint32_t MouseDriverEntry = 0x08000;   // 0800:0000, a resident driver in low memory
constexpr uint32_t BareReturnEntry = 0xFFF53;    // F000:FF53, a lone interrupt return
constexpr uint8_t InterruptReturnOpcode = 0xCF;

// The interrupts the program raises.
constexpr uint8_t VideoInterrupt = 0x10;  // video BIOS (video_bios.h)
constexpr uint8_t DosInterrupt = 0x21;    // DOS services (dos.h)
constexpr uint8_t MouseInterrupt = 0x33;  // mouse driver (mouse_driver.h)

// Vector n as a far pointer (segment, offset) stored in the table at 0000:4n.
void SetVector(uint8_t n, uint16_t segment, uint16_t offset);
void GetVector(uint8_t n, uint16_t& segment, uint16_t& offset);
void PointVectorAt(uint8_t n, uint32_t entry);  // entry given as a linear address
void InstallInterruptHandlers(bool mouse_driver);  // the table and the code bytes behind it

// Raises interrupt n: runs the code vector n points at with regs, and leaves the results in
// regs. A vector that leads to none of our handlers and to no bare return ends the program
// through RunErrorExit(UnhandledInterruptError) (exits.h).
void CallInterrupt(uint8_t n, RegisterRecord& regs);
