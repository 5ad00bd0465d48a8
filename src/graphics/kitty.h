// The kitty graphics protocol: an image sent as raw RGB in base64, in chunks the terminal
// joins, and placed by the terminal over a given number of character cells, which it fills.
#pragma once
#include <string>
#include "graphics/scaling.h"

// The codes that show image at the cursor over columns x rows cells, the cursor left on the
// line below it. Each chunk is a whole sequence, so a write cut between chunks leaves no
// sequence open; the terminal is asked for no answer.
std::string KittyCodes(const RgbImage& image, GridSize cells);
