#include "pc/video_bios.h"
#include "pc/memory.h"

void VideoBios(RegisterRecord& regs) {
    if (HighByte(regs.ax) != 2 || HighByte(regs.bx) != 0) return;  // only page 0 is shown
    Memory[CursorPositionAddress] = LowByte(regs.dx);
    Memory[CursorPositionAddress + 1] = HighByte(regs.dx);
}
