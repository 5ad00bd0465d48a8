// Sixel: an image of at most 256 colours drawn by the terminal pixel for pixel, a colour
// register for each of its colours, in bands six pixels tall.
#pragma once
#include <string>
#include "graphics/palette.h"

// The codes that draw image at the cursor, one terminal pixel per pixel, its palette set into
// registers 0 on.
std::string SixelCodes(const IndexedImage& image);
