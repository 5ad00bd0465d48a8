// An image's colours as a palette of at most a given number: its own colours where it has no
// more, else a palette made for it by median cut. Each pixel becomes a palette index.
#pragma once
#include <cstdint>
#include <vector>
#include "graphics/scaling.h"

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> palette;  // red, green, blue of each colour
    std::vector<uint8_t> indexes;  // width * height, top row first
};

// Most colours a palette holds: an index is one byte.
constexpr int MostPaletteColours = 256;

// True when image has no more than most colours of its own (most at most MostPaletteColours).
bool HasFewColours(const RgbImage& image, int most);
// image's own colours when it has no more than most, in the order first met; else most (or
// fewer) colours of a median cut, each pixel the one of its cut's box.
IndexedImage IndexColours(const RgbImage& image, int most);
