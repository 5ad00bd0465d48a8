// Pictures in text: each character cell two pixels, one over the other, drawn as a half block
// in its text colour over its background (or, where both are one colour, a space or a full
// block), in 24-bit colour or in the colours of a terminal's palette: its 8 or 16 ANSI colours,
// or the 240 of the xterm 256-colour cube and greys, each pixel the one nearest to it as the eye
// sees colours (CIELAB, where a distance is a colour difference, delta E): a grey ramp takes the
// greys between the cube's six, and a dark grey is a grey, not the olive a channel-by-channel
// rounding gives it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include "graphics/scaling.h"

enum class TextColours { Ansi8, Ansi16, Cube256, TrueColour };

// Each xterm colour's red, green and blue as xterm shows it unless told otherwise: the 16 ANSI
// colours, then the 6 x 6 x 6 cube (16 + 36 r + 6 g + b), then 24 greys.
extern const std::array<std::array<uint8_t, 3>, 256> XtermColours;

// The xterm colour of the palette nearest to red, green, blue: 0..7, 0..15, or 16..255 for
// Cube256 (its first 16 are the terminal's theme, whose colours are not known).
uint8_t NearestTextColour(const uint8_t* rgb, TextColours colours);

// The codes that show image as half blocks from the cursor, one cell per pixel column and two
// pixel rows per cell row, each cell in the fewest bytes the pen allows, each row ended by the
// terminal's own colours and a new line. A last pixel row of its own has the terminal's
// background below it, and so has a transparent pixel.
std::string HalfBlockCodes(const RgbImage& image, TextColours colours);
