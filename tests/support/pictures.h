// Pictures made for the tests of the terminal encoders, and the tests' own arithmetic on them,
// written apart from the code under test: kitty codes read back, the mean of whole blocks of pixels, and the xterm
// colour nearest to a colour.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "graphics/scaling.h"

// Every pixel its own colour but for repeats far apart: 24-bit gradients both ways.
RgbImage GradientPicture(int width, int height);
// Exactly colours colours (at most 4096), in runs of varied length so that each is met often
// and in every column.
RgbImage FewColoursPicture(int width, int height, int colours);
// Each new pixel the mean of a block_width x block_height block, rounded to the nearest.
RgbImage BlockMeans(const RgbImage& image, int block_width, int block_height);
// The xterm colour of index first to end (excluded) nearest to rgb in CIELAB, the tests' own
// reckoning of it from the space's published definition.
int NearestXtermColour(const uint8_t* rgb, int first, int end);
// One sequence of kitty graphics codes, ESC _ G keys ; payload ESC \, read back.
struct KittyChunk {
    std::map<std::string, std::string> keys;
    std::string payload;
};
std::vector<KittyChunk> ReadKittyChunks(const std::string& codes);
// The first rule of the kitty protocol that a stream of output breaks, as a kitty terminal
// meets it, or "" when it breaks none: every chunk ended (ESC \) and its base64 whole groups
// of four, an upload's later chunks carrying m (and q) alone, no new picture begun before the
// last chunk (m=0) of the one before, and the last upload ended.
std::string KittyStreamFault(const std::string& stream);
std::vector<uint8_t> DecodeBase64(const std::string& text);
// A binary PPM file read back; width 0 when it cannot be read.
RgbImage ReadPpm(const std::string& path);
