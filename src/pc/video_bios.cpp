/*
 * Turns a cursor request into two BIOS data bytes.
 */
#include "pc/video_bios.h"
#include "pc/memory.h"

void VideoBios(RegisterRecord& regs) {
    if (HighByte(regs.ax) != SetCursorRequest || HighByte(regs.bx) != 0) return;  // only page 0 is shown
    // DX = 0x0A05 gives column 5, row 10.
    CursorColumnByte() = LowByte(regs.dx);
    CursorRowByte() = HighByte(regs.dx);
}
