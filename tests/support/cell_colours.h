// What a character cell that libvterm holds shows of a picture drawn in half blocks: the colour
// of its upper and its lower half, whichever glyph draws them, beside the colour the tests'
// own arithmetic expects of a pixel.
#pragma once
#include <cstdint>
#include <utility>
#include <vterm.h>
#include "graphics/half_blocks.h"

// Red, green, blue as 0xRRGGBB, or the index of a 256-colour one; -1 for the terminal's own;
// -2 for both halves of a cell that is no half block, space or full block.
std::pair<int, int> ShownHalves(const VTermScreenCell& cell);
// What a cell's half shows for a pixel of rgb: 0xRRGGBB, or the nearest colour of the palette.
int ExpectedHalf(const uint8_t* rgb, TextColours colours);
