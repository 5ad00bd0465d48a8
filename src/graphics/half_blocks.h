// Pictures in text: each character cell two pixels, one over the other, drawn as a half block
// in its text colour over its background (or, where both are one colour, a space or a full
// block), in 24-bit colour or the xterm 256-colour cube.
#pragma once
#include <cstdint>
#include <string>
#include "graphics/scaling.h"

enum class TextColours { Cube256, TrueColour };

// The xterm colour of the cube nearest to red, green, blue (16 + 36 r + 6 g + b, each 0..5).
uint8_t CubeColour(const uint8_t* rgb);

// The codes that show image as half blocks from the cursor, one cell per pixel column and two
// pixel rows per cell row, each cell in the fewest bytes the pen allows, each row ended by the
// terminal's own colours and a new line. A last pixel row of its own has the terminal's
// background below it.
std::string HalfBlockCodes(const RgbImage& image, TextColours colours);
