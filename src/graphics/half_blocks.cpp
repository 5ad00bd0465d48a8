#include "graphics/half_blocks.h"

static const char UpperHalfBlock[] = "\u2580";

// The cube's six levels are 0, 95, 135, 175, 215, 255: a value takes the nearest.
static int CubeLevel(uint8_t value) { return value < 48 ? 0 : value < 115 ? 1 : (value - 35) / 40; }

uint8_t CubeColour(const uint8_t* rgb) {
    return uint8_t(16 + 36 * CubeLevel(rgb[0]) + 6 * CubeLevel(rgb[1]) + CubeLevel(rgb[2]));
}

// SGR for one side of a cell: 38 the text colour, 48 the background; ;2;r;g;b or ;5;n.
static void AppendColour(const char* side, const uint8_t* rgb, TextColours colours, std::string& out) {
    out += side;
    if (colours == TextColours::TrueColour) {
        for (int channel = 0; channel < 3; ++channel) out += (channel == 0 ? ";2;" : ";") + std::to_string(rgb[channel]);
    } else {
        out += ";5;" + std::to_string(CubeColour(rgb));
    }
}

// A colour as the terminal will be told it, so that a cell repeats none that the pen has.
static uint32_t ShownColour(const uint8_t* rgb, TextColours colours) {
    if (colours == TextColours::Cube256) return CubeColour(rgb);
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

constexpr uint32_t NoColour = 0xFFFFFFFF;  // the pen's side is the terminal's own, or not yet known

std::string HalfBlockCodes(const RgbImage& image, TextColours colours) {
    std::string out;
    size_t row_bytes = size_t(image.width) * 3;
    for (int y = 0; y < image.height; y += 2) {
        const uint8_t* upper = image.bytes.data() + size_t(y) * row_bytes;
        const uint8_t* lower = y + 1 < image.height ? upper + row_bytes : nullptr;
        uint32_t pen_text = NoColour, pen_back = NoColour;
        for (int x = 0; x < image.width; ++x) {
            uint32_t text = ShownColour(upper + x * 3, colours);
            uint32_t back = lower ? ShownColour(lower + x * 3, colours) : NoColour;
            std::string codes;
            if (text != pen_text) AppendColour("38", upper + x * 3, colours, codes);
            if (back != pen_back && lower) AppendColour(codes.empty() ? "48" : ";48", lower + x * 3, colours, codes);
            if (!codes.empty()) out += "\x1b[" + codes + "m";
            pen_text = text;
            pen_back = back;
            out += UpperHalfBlock;
        }
        out += "\x1b[0m\n";
    }
    return out;
}
