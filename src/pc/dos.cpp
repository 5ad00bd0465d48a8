#include "pc/dos.h"
#include "pc/interrupts.h"

void DosServices(RegisterRecord& regs) {
    if (HighByte(regs.ax) != 0x35) return;
    GetVector(LowByte(regs.ax), regs.es, regs.bx);
}

void GetInterruptVector(uint8_t n, uint16_t& segment, uint16_t& offset) {
    InterruptRegisters.ax = uint16_t(0x3500 | n);
    CallInterrupt(0x21, InterruptRegisters);
    segment = InterruptRegisters.es;
    offset = InterruptRegisters.bx;
}
