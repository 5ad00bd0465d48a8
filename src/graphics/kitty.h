// The kitty graphics protocol: an image sent as raw RGB in base64 (RGBA where some pixels are
// transparent), in chunks the terminal joins, and placed by the terminal over a given number of
// character cells, which it fills.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include "graphics/scaling.h"

// The codes that show image at the cursor over columns x rows cells; where the terminal then
// leaves the cursor is its own. Each chunk is a whole sequence, so a write cut between chunks
// leaves no sequence open; the terminal is asked for no answer.
std::string KittyCodes(const RgbImage& image, GridSize cells);
// What closes kitty codes cut off after their first `written` bytes, as the protocol needs it
// for the terminal to take later pictures: the chunk under way ended in whole base64 groups,
// and an upload left unfinished (m=1) ended by a last chunk of its own (m=0, no answer asked);
// "" when no chunk was begun or the upload is whole.
std::string KittyClosing(std::string_view codes, size_t written);
