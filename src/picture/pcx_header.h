// The PCX picture's 128-byte header as stored, and the PC display modes a header can be guessed
// to have been made for: one table of the modes, their texts and screens, from which the shape of
// a mode's pixel follows. Knows no PC: the report, the command line and the page all take it.
#pragma once
#include <cstdint>
#include <string_view>
#include "picture/pixel_shape.h"

#pragma pack(push, 1)
struct PcxHeader {
    uint8_t manufacturer;
    uint8_t version;
    uint8_t encode_mode;
    uint8_t bits_per_pixel;
    uint16_t x_min, y_min, x_max, y_max;  // little-endian, as stored
    uint16_t h_res, v_res;                // the resolution the picture's writer stored
    uint8_t palette[48];
    uint8_t pmode;
    uint8_t planes;
    uint16_t bytes_per_line;
    uint8_t header_tail[60];
};
#pragma pack(pop)
static_assert(sizeof(PcxHeader) == 128);

constexpr uint8_t PcxManufacturer = 10;  // the first byte of every PCX picture

using ModeGuess = uint8_t;  // 0 unknown, 1..7 a display mode

// A display mode as the report names it, and the screen it has in pixels (0 x 0 for unknown).
struct DisplayMode {
    std::string_view text;
    unsigned screen_width, screen_height;
};
constexpr ModeGuess LastModeGuess = 7;
extern const DisplayMode DisplayModes[LastModeGuess + 1];

ModeGuess GuessMode(const PcxHeader& header);
// The mode's text; any guess outside 1..7 is unknown.
std::string_view ModeText(ModeGuess guess);
// The shape of a pixel of the guessed mode on its display, whose screen was 4:3 whatever its
// pixels (square for an unknown mode).
PixelAspect ModeAspect(ModeGuess guess);
