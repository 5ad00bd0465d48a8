// An image's colours as a palette of at most a given number: its own colours where it has no
// more, else a palette made for it by median cut. Each pixel becomes a palette index. Also the
// count of an image's colours as its rows come, for a picture too large to hold. An image with
// transparent pixels gives them an index of their own, past its palette's colours.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "graphics/scaling.h"

struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> palette;  // red, green, blue of each colour
    std::vector<uint8_t> indexes;  // width * height, top row first
    int clear_index = -1;          // the index of the transparent pixels, which has no colour; -1 none
};

// Most colours a palette holds: an index is one byte.
constexpr int MostPaletteColours = 256;

// The colours met so far and their indexes, open-addressed: four times the most it holds, so a
// look-up rarely goes past its first slot.
struct ColourTable {
    std::array<uint32_t, MostPaletteColours * 4> keys {};  // colour + 1, 0 for an empty slot
    std::array<uint8_t, MostPaletteColours * 4> indexes {};
    int count = 0;
};

// An image's own colours counted as far as a most (at most MostPaletteColours), pixels at a time.
struct ColourCount {
    int most = MostPaletteColours;
    ColourTable table;
    uint32_t last = 0xFFFFFFFF;  // the colour of the last pixel counted: runs of it skip the table
    bool beyond = false;         // more than most colours were met; none is counted after
};
void CountColours(ColourCount& count, const uint8_t* rgb, size_t pixels);

// True when image has no more than most colours of its own (most at most MostPaletteColours).
bool HasFewColours(const RgbImage& image, int most);
// image's own colours when it has no more than most, in the order first met; else most (or
// fewer) colours of a median cut, each pixel the one of its cut's box. Of an image with
// transparent pixels, its opaque pixels alone in one colour fewer, and the transparent ones
// in the index after them.
IndexedImage IndexColours(const RgbImage& image, int most);
