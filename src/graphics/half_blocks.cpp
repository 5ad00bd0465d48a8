#include "graphics/half_blocks.h"
#include <cmath>  // INFINITY alone: no function of the maths library
#include <vector>

static const char UpperHalfBlock[] = "\u2580";
static const char LowerHalfBlock[] = "\u2584";
static const char FullBlock[] = "\u2588";

static constexpr std::array<std::array<uint8_t, 3>, 256> MakeXtermColours() {
    std::array<std::array<uint8_t, 3>, 256> colours {{
        {0, 0, 0},       {205, 0, 0},     {0, 205, 0},     {205, 205, 0},  // black, red, green, yellow
        {0, 0, 238},     {205, 0, 205},   {0, 205, 205},   {229, 229, 229},  // blue, magenta, cyan, white
        {127, 127, 127}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},  // their bright forms
        {92, 92, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    }};
    constexpr uint8_t CubeLevels[] = {0, 95, 135, 175, 215, 255};
    for (int at = 16; at < 232; ++at) {
        int cube = at - 16;
        colours[size_t(at)] = {CubeLevels[cube / 36], CubeLevels[cube / 6 % 6], CubeLevels[cube % 6]};
    }
    for (int at = 232; at < 256; ++at) {
        uint8_t grey = uint8_t(8 + 10 * (at - 232));
        colours[size_t(at)] = {grey, grey, grey};
    }
    return colours;
}
const std::array<std::array<uint8_t, 3>, 256> XtermColours = MakeXtermColours();

// A colour in CIELAB (under daylight, D65): lightness, green to red, blue to yellow, in which
// the distance between two colours is the colour difference (delta E) the eye sees.
struct Lab {
    double lightness, a, b;
};

// The degree'th root of x (0 <= x <= 2) by Newton's method, not the maths library's: the program
// would map that library at every start, a third of a megabyte of the text screen's memory, for
// pictures it may never show. Each step from above the root stays above it and comes nearer,
// until one no longer does.
static double Root(double x, int degree) {
    if (x <= 0) return 0;
    double root = x > 1 ? x : 1;
    for (;;) {
        double power = 1;
        for (int times = 1; times < degree; ++times) power *= root;
        double next = ((degree - 1) * root + x / power) / degree;
        if (next >= root) return root;
        root = next;
    }
}

// sRGB's transfer: linear light is ((value + 0.055) / 1.055) ^ 2.4 above its linear toe.
static double LinearChannel(uint8_t value) {
    double channel = value / 255.0;
    if (channel <= 0.04045) return channel / 12.92;
    double base = (channel + 0.055) / 1.055;
    return base * base * Root(base * base, 5);  // base ^ (2 + 2/5)
}

// sRGB's linear light to CIE XYZ, each over daylight's white, then CIELAB's cube-root response.
static Lab LabOf(const uint8_t* rgb) {
    double r = LinearChannel(rgb[0]), g = LinearChannel(rgb[1]), b = LinearChannel(rgb[2]);
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto response = [](double t) { return t > 216.0 / 24389 ? Root(t, 3) : (24389.0 / 27 * t + 16) / 116; };
    double fx = response(x), fy = response(y), fz = response(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

uint8_t NearestTextColour(const uint8_t* rgb, TextColours colours) {
    static const std::vector<Lab> Palette = [] {
        std::vector<Lab> palette;
        for (const auto& colour : XtermColours) palette.push_back(LabOf(colour.data()));
        return palette;
    }();
    size_t first = colours == TextColours::Cube256 ? 16 : 0;
    size_t end = colours == TextColours::Ansi8 ? 8 : colours == TextColours::Ansi16 ? 16 : 256;
    Lab wanted = LabOf(rgb);
    size_t nearest = first;
    double least = INFINITY;
    for (size_t at = first; at < end; ++at) {
        double dl = Palette[at].lightness - wanted.lightness, da = Palette[at].a - wanted.a, db = Palette[at].b - wanted.b;
        double distance = dl * dl + da * da + db * db;
        if (distance < least) least = distance, nearest = at;
    }
    return uint8_t(nearest);
}

constexpr uint32_t NoColour = 0xFFFFFFFF;   // the pen's side is the terminal's own, or not yet known
constexpr uint32_t OwnColour = 0xFFFFFFFE;  // the terminal's own background, told it: a transparent pixel

// A pixel's colour as the terminal will be told it: 0xRRGGBB in 24-bit colour, else its
// palette's index.
static uint32_t ShownColour(const uint8_t* rgb, TextColours colours) {
    if (colours == TextColours::TrueColour) return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    return NearestTextColour(rgb, colours);
}

// SGR for one side of a cell: 38 or 48 ;2;r;g;b and ;5;n, or the ANSI colours' own numbers
// (30..37 and 40..47, their bright forms 90..97 and 100..107).
static std::string ColourSgr(bool text, uint32_t shown, TextColours colours) {
    if (shown == OwnColour) return "49";  // only a background is ever the terminal's own
    if (colours == TextColours::TrueColour) {
        return std::string(text ? "38;2;" : "48;2;") + std::to_string(shown >> 16) + ";" +
               std::to_string(shown >> 8 & 0xFF) + ";" + std::to_string(shown & 0xFF);
    }
    if (colours == TextColours::Cube256) return std::string(text ? "38;5;" : "48;5;") + std::to_string(shown);
    int base = shown < 8 ? (text ? 30 : 40) : (text ? 90 - 8 : 100 - 8);
    return std::to_string(base + int(shown));
}

// The colours the pen holds: what the terminal was last told.
struct Pen {
    uint32_t text = NoColour, back = NoColour;
};

// A way to draw a cell: a glyph, and the colour each side of the pen must have for it (NoColour
// where the glyph does not show that side).
struct CellDrawing {
    const char* glyph;
    uint32_t text, back;
};

// The codes that give the pen the drawing's colours where it has others.
static std::string PenCodes(const CellDrawing& drawing, Pen pen, TextColours colours) {
    std::string codes;
    if (drawing.text != NoColour && drawing.text != pen.text) codes = ColourSgr(true, drawing.text, colours);
    if (drawing.back != NoColour && drawing.back != pen.back) {
        if (!codes.empty()) codes += ';';
        codes += ColourSgr(false, drawing.back, colours);
    }
    if (codes.empty()) return codes;
    std::string sequence = "\x1b[";  // appended to, as GCC 12 takes a text put in front for an overlapping copy
    return (sequence += codes) += 'm';
}

// Draws the cell of upper over lower (NoColour below a last pixel row of its own, where the
// terminal's background stays) in the fewest bytes: the upper half block, the lower one with
// the colours the other way round, and for a cell of one colour a space or a full block. A
// transparent half (OwnColour) is the terminal's background, never a glyph's text colour.
static void AppendCell(uint32_t upper, uint32_t lower, TextColours colours, Pen& pen, std::string& out) {
    CellDrawing drawings[4];
    int count = 0;
    auto consider = [&](CellDrawing drawing) {
        if (drawing.text != OwnColour) drawings[count++] = drawing;
    };
    consider({UpperHalfBlock, upper, lower});
    if (lower != NoColour) consider({LowerHalfBlock, lower, upper});
    if (upper == lower || (upper == OwnColour && lower == NoColour)) {
        consider({" ", NoColour, upper});
        consider({FullBlock, upper, NoColour});
    }
    const CellDrawing* best = nullptr;
    std::string best_codes;
    for (const CellDrawing* drawing = drawings; drawing < drawings + count; ++drawing) {
        std::string codes = PenCodes(*drawing, pen, colours);
        codes += drawing->glyph;
        if (!best || codes.size() < best_codes.size()) best = drawing, best_codes = codes;
    }
    out += best_codes;
    if (best->text != NoColour) pen.text = best->text;
    if (best->back != NoColour) pen.back = best->back;
}

std::string HalfBlockCodes(const RgbImage& image, TextColours colours) {
    std::vector<uint32_t> shown(size_t(image.width) * image.height);
    for (size_t at = 0; at < shown.size(); ++at) {
        shown[at] = IsClearPixel(image, at) ? OwnColour : ShownColour(image.bytes.data() + at * 3, colours);
    }
    std::string out;
    for (int y = 0; y < image.height; y += 2) {
        const uint32_t* upper = shown.data() + size_t(y) * image.width;
        const uint32_t* lower = y + 1 < image.height ? upper + image.width : nullptr;
        Pen pen;
        for (int x = 0; x < image.width; ++x) AppendCell(upper[x], lower ? lower[x] : NoColour, colours, pen, out);
        out += "\x1b[0m\n";
    }
    return out;
}
