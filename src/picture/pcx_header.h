// The PCX picture's 128-byte header as stored, and the PC display modes a header can be guessed
// to have been made for: one table of the modes, their texts, screens and the layouts they show,
// from which the shape of a mode's pixel follows, and the rule that gives a picture its mode's
// pixel only where it was made on that screen. Knows no PC: the report, the command line and the
// page all take it.
#pragma once
#include <cstdint>
#include <string>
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
// The modes whose screens decide a picture's colours.
constexpr ModeGuess CgaHighMode = 1, CgaLowMode = 2, VgaLowMode = 7;

// A way of storing a pixel: its bits in one plane, and the planes.
struct PixelLayout {
    uint8_t bits, planes;
};

// A display mode as the report names it, the screen it has in pixels (0 x 0 for unknown), and
// the layouts a picture of that screen is stored in ({0, 0} past the last).
struct DisplayMode {
    std::string_view text;
    unsigned screen_width, screen_height;
    PixelLayout layouts[2];
};
constexpr ModeGuess LastModeGuess = 7;
extern const DisplayMode DisplayModes[LastModeGuess + 1];

ModeGuess GuessMode(const PcxHeader& header);
// The mode's text; any guess outside 1..7 is unknown.
std::string_view ModeText(ModeGuess guess);
// The shape of a pixel of the guessed mode on its display, whose screen was 4:3 whatever its
// pixels (square for an unknown mode).
PixelAspect ModeAspect(ModeGuess guess);

// "8 bits x 1 plane", "1 bit x 4 planes": a layout in the words the decoder and the shape use.
std::string LayoutText(unsigned bits, unsigned planes);
// A side of the picture from its two corners, read as signed 16-bit numbers: 0 or less when they
// are crossed.
int PictureWidth(const PcxHeader& header);
int PictureHeight(const PcxHeader& header);

// The shape of a picture's pixel, and why. A picture has its guessed mode's pixel only when it
// was made on that mode's screen: its layout is one the mode shows, it fits the screen (width
// and height at most the screen's), and it fills the whole screen or its header's h_res x v_res
// is the screen's size (the paint programs of the screens' time stored the screen there; later
// writers store a print resolution: 72, 300). Every other picture has square pixels.
// The basis is one of these texts, W x H a screen of the table:
//   "the WxH screen"                   made on that screen: its mode's pixel
//   "larger than the WxH screen"       wider or taller than its guessed mode's screen
//   "the header names no screen"       smaller than that screen, and h_res x v_res not its size
//   "no display mode fits the header"  the mode is unknown ("- Unknown -")
//   "24-bit is no display mode"        RGB; "32-bit" RGBA; other layouts no mode shows by their
//                                      layout text ("1 bit x 2 planes is no display mode")
//   "the corners make no picture"      width or height below 1
struct PixelShape {
    ModeGuess screen = 0;   // the mode whose screen the picture was made on; 0 for none
    PixelAspect aspect;     // that mode's pixel, else square
    std::string basis;      // why, as above
    std::string text;       // the aspect as "5:6", "1:1"
};
PixelShape PicturePixelShape(const PcxHeader& header);
