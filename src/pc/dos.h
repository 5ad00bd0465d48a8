// DOS services, interrupt 0x21. Function 0x35 reads an interrupt vector: AL the vector,
// returned in ES:BX. That is how a program finds out whether a mouse driver is installed.
#pragma once
#include "pc/registers.h"

constexpr uint8_t GetVectorFunction = 0x35;

void DosServices(RegisterRecord& regs);

// The get-vector service as a call: raises interrupt 0x21, function 0x35.
void GetInterruptVector(uint8_t n, uint16_t& segment, uint16_t& offset);
