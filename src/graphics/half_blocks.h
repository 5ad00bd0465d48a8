// Pictures in text: each character cell an upper half block, its text colour the cell's upper
// pixel and its background the lower one, in 24-bit colour or the xterm 256-colour cube.
#pragma once
#include <cstdint>
#include <string>
#include "graphics/scaling.h"

enum class TextColours { Cube256, TrueColour };

// The xterm colour of the cube nearest to red, green, blue (16 + 36 r + 6 g + b, each 0..5).
uint8_t CubeColour(const uint8_t* rgb);

// The codes that show image as half blocks from the cursor, one cell per pixel column and two
// pixel rows per cell row, each row ended by the terminal's own colours and a new line. A last
// pixel row of its own has the terminal's background below it.
std::string HalfBlockCodes(const RgbImage& image, TextColours colours);
