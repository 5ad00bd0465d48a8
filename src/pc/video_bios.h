// Video BIOS, interrupt 0x10. Only request 2 (set the cursor) does anything: it stores the
// position of page 0 in the BIOS data area, where the console and the host read it.
#pragma once
#include "pc/registers.h"

constexpr uint8_t SetCursorRequest = 2;

void VideoBios(RegisterRecord& regs);  // AH = 2: BH page, DH row, DL column, counted from 0
