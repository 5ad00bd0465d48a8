#include "graphics/half_blocks.h"

static const char UpperHalfBlock[] = "\u2580";
static const char LowerHalfBlock[] = "\u2584";
static const char FullBlock[] = "\u2588";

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

// The colours the pen holds: what the terminal was last told.
struct Pen {
    uint32_t text = NoColour, back = NoColour;
};

// A way to draw a cell: a glyph, and the colour each side of the pen must have for it (null
// where the glyph does not show that side).
struct CellDrawing {
    const char* glyph;
    const uint8_t* text;
    const uint8_t* back;
};

// The codes that give the pen the drawing's colours where it has others.
static std::string PenCodes(const CellDrawing& drawing, Pen pen, TextColours colours) {
    std::string codes;
    if (drawing.text && ShownColour(drawing.text, colours) != pen.text) AppendColour("38", drawing.text, colours, codes);
    if (drawing.back && ShownColour(drawing.back, colours) != pen.back) {
        AppendColour(codes.empty() ? "48" : ";48", drawing.back, colours, codes);
    }
    return codes.empty() ? codes : "\x1b[" + codes + "m";
}

// Draws the cell of upper over lower (null below a last pixel row of its own, where the
// terminal's background stays) in the fewest bytes: the upper half block, the lower one with
// the colours the other way round, and for a cell of one colour a space or a full block.
static void AppendCell(const uint8_t* upper, const uint8_t* lower, TextColours colours, Pen& pen, std::string& out) {
    CellDrawing drawings[4] = {{UpperHalfBlock, upper, lower}};
    int count = 1;
    if (lower) drawings[count++] = {LowerHalfBlock, lower, upper};
    if (lower && ShownColour(upper, colours) == ShownColour(lower, colours)) {
        drawings[count++] = {" ", nullptr, upper};
        drawings[count++] = {FullBlock, upper, nullptr};
    }
    const CellDrawing* best = nullptr;
    std::string best_codes;
    for (const CellDrawing* drawing = drawings; drawing < drawings + count; ++drawing) {
        std::string codes = PenCodes(*drawing, pen, colours) + drawing->glyph;
        if (!best || codes.size() < best_codes.size()) best = drawing, best_codes = codes;
    }
    out += best_codes;
    if (best->text) pen.text = ShownColour(best->text, colours);
    if (best->back) pen.back = ShownColour(best->back, colours);
}

std::string HalfBlockCodes(const RgbImage& image, TextColours colours) {
    std::string out;
    size_t row_bytes = size_t(image.width) * 3;
    for (int y = 0; y < image.height; y += 2) {
        const uint8_t* upper = image.bytes.data() + size_t(y) * row_bytes;
        const uint8_t* lower = y + 1 < image.height ? upper + row_bytes : nullptr;
        Pen pen;
        for (int x = 0; x < image.width; ++x) AppendCell(upper + x * 3, lower ? lower + x * 3 : nullptr, colours, pen, out);
        out += "\x1b[0m\n";
    }
    return out;
}
