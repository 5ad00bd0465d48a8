/*
 * Routes an emulated interrupt through the vector table in memory to a C++ handler. Installation
 * writes a code byte at each entry point and aims the vectors there; a call reads the vector back
 * each time, so rewriting it redirects the service.
 */
#include "pc/interrupts.h"
#include "pc/dos.h"
#include "pc/exits.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "pc/video_bios.h"

RegisterRecord InterruptRegisters;

// The first code byte of each of our handlers: anything but a bare return, as a real handler's
// first instruction would be (here: STI).
constexpr uint8_t HandlerFirstByte = 0xFB;

void SetVector(uint8_t n, uint16_t segment, uint16_t offset) {
    WriteWord(4u * n, offset);
    WriteWord(4u * n + 2, segment);
}

void GetVector(uint8_t n, uint16_t& segment, uint16_t& offset) {
    offset = ReadWord(4u * n);
    segment = ReadWord(4u * n + 2);
}

void PointVectorAt(uint8_t n, uint32_t entry) {
    // 0xFF065 becomes FF06:0005: the offset stays below 16 and the segment carries the rest.
    SetVector(n, uint16_t(entry >> 4), uint16_t(entry & 0xF));
}

void InstallInterruptHandlers(bool mouse_driver) {
    Memory[VideoBiosEntry] = HandlerFirstByte;
    Memory[DosEntry] = HandlerFirstByte;
    Memory[MouseDriverEntry] = HandlerFirstByte;
    Memory[BareReturnEntry] = InterruptReturnOpcode;
    PointVectorAt(VideoInterrupt, VideoBiosEntry);
    PointVectorAt(DosInterrupt, DosEntry);
    PointVectorAt(MouseInterrupt, mouse_driver ? MouseDriverEntry : BareReturnEntry);
}

void CallInterrupt(uint8_t n, RegisterRecord& regs) {
    uint16_t segment, offset;
    GetVector(n, segment, offset);
    uint32_t entry = LinearAddress(segment, offset);
    switch (entry) {
    case VideoBiosEntry: VideoBios(regs); return;
    case DosEntry: DosServices(regs); return;
    case MouseDriverEntry: MouseDriver(regs); return;
    }
    // An empty vector is ruled out before the opcode counts, as it points at the table's own first
    // byte, which could happen to be 0xCF.
    if ((segment | offset) != 0 && Memory[entry] == InterruptReturnOpcode) return;
    RunErrorExit(UnhandledInterruptError);
}
