/*
 * Answers the DOS get-vector call, leaving registers untouched for other functions, and raises it
 * through the shared InterruptRegisters: vector 0x33 gives AX 0x3533.
 */
#include "pc/dos.h"
#include "pc/interrupts.h"

void DosServices(RegisterRecord& regs) {
    if (HighByte(regs.ax) != GetVectorFunction) return;
    GetVector(LowByte(regs.ax), regs.es, regs.bx);
}

void GetInterruptVector(uint8_t n, uint16_t& segment, uint16_t& offset) {
    InterruptRegisters.ax = uint16_t(GetVectorFunction << 8 | n);
    CallInterrupt(DosInterrupt, InterruptRegisters);
    segment = InterruptRegisters.es;
    offset = InterruptRegisters.bx;
}
