/*
 * Guesses from a PCX header which PC display mode its picture was made for, and from that the
 * shape of the picture's pixel. GuessMode picks an index into the table of modes, and ModeOf turns
 * the index into a row for the texts, the screens and the aspect. PicturePixelShape joins the two:
 * it takes the mode's aspect only when WhySquare finds no objection, and otherwise reports that
 * objection as its basis.
 */
#include "picture/pcx_header.h"
#include <numeric>

// Indexed by ModeGuess, so a row's place must match its number.
const DisplayMode DisplayModes[LastModeGuess + 1] = {
    {"- Unknown -", 0, 0, {}},
    {"1:CGA Hi 2-color", 640, 200, {{1, 1}}},
    {"2:CGA Lo 4-color", 320, 200, {{2, 1}}},
    {"3:EGA-Lo 16-color", 320, 200, {{1, 4}, {4, 1}}},  // four bit planes, or two pixels a byte
    {"4:EGA 16-color", 640, 350, {{1, 4}, {4, 1}}},
    {"5:Hercules Mono", 720, 348, {{1, 1}}},
    {"6:VGA Hi 16-color", 640, 480, {{1, 4}, {4, 1}}},
    {"7:VGA Lo 256-color", 320, 200, {{8, 1}}},
};

static const DisplayMode& ModeOf(ModeGuess guess) { return DisplayModes[guess <= LastModeGuess ? guess : 0]; }

// Within a case the later tests override the earlier, so the smallest v_res bound must come last:
// at 1 bit by 4 planes a v_res of 200 passes through 6 and 4 to end as 3.
ModeGuess GuessMode(const PcxHeader& header) {
    ModeGuess guess = 0;
    switch (header.bits_per_pixel) {
    case 1:
        if (header.planes == 1) guess = header.h_res < 641 ? 1 : 5;
        if (header.planes == 4) {
            guess = 6;
            if (header.v_res < 479) guess = 4;
            if (header.v_res < 201) guess = 3;
        }
        break;
    case 2:
        guess = 2;
        break;
    case 4:
        guess = 6;
        // Stays unknown only when v_res is 351 or more, as the tests below set the guess again.
        if (header.bytes_per_line > 321) guess = 0;
        if (header.v_res < 351) guess = 4;
        if (header.v_res < 201) guess = 3;
        break;
    case 8:
        if (header.bytes_per_line < 321) guess = 7;
        break;
    }
    return guess;
}

std::string_view ModeText(ModeGuess guess) { return ModeOf(guess).text; }

// A w x h screen filled a 4:3 tube, so its pixel is 4h wide for 3w tall.
PixelAspect ModeAspect(ModeGuess guess) {
    const DisplayMode& mode = ModeOf(guess);
    // Without this a 0 x 0 screen would make the divisor below 0.
    if (mode.screen_width == 0) return SquarePixels;
    // For 320x200 this gives 800 and 960, whose common divisor 160 leaves 5:6.
    unsigned across = 4 * mode.screen_height, down = 3 * mode.screen_width;
    unsigned common = std::gcd(across, down);
    return {int(across / common), int(down / common)};
}

std::string LayoutText(unsigned bits, unsigned planes) {
    return std::to_string(bits) + (bits == 1 ? " bit x " : " bits x ") + std::to_string(planes) +
           (planes == 1 ? " plane" : " planes");
}

// The subtraction is done in int, so it cannot overflow: corners 0 and 0xFFFF read as 0 and -1 and
// give 0.
int PictureWidth(const PcxHeader& header) { return int16_t(header.x_max) - int16_t(header.x_min) + 1; }
int PictureHeight(const PcxHeader& header) { return int16_t(header.y_max) - int16_t(header.y_min) + 1; }

static bool ShowsLayout(const DisplayMode& mode, const PcxHeader& header) {
    for (const PixelLayout& layout : mode.layouts)
        if (layout.bits != 0 && layout.bits == header.bits_per_pixel && layout.planes == header.planes) return true;
    return false;
}

static bool AnyModeShows(const PcxHeader& header) {
    for (const DisplayMode& mode : DisplayModes)
        if (ShowsLayout(mode, header)) return true;
    return false;
}

static std::string ScreenText(const DisplayMode& mode) {
    return "the " + std::to_string(mode.screen_width) + "x" + std::to_string(mode.screen_height) + " screen";
}

// Why the picture has square pixels, or "" when it was made on the guessed mode's screen.
static std::string WhySquare(const PcxHeader& header, const DisplayMode& mode) {
    int width = PictureWidth(header), height = PictureHeight(header);
    if (width < 1 || height < 1) return "the corners make no picture";
    if (!AnyModeShows(header)) {
        bool direct = header.bits_per_pixel == 8 && (header.planes == 3 || header.planes == 4);
        return (direct ? std::to_string(8 * header.planes) + "-bit"
                       : LayoutText(header.bits_per_pixel, header.planes)) + " is no display mode";
    }
    // An unknown mode has no layouts and ends here, so the sizes below are never compared with a 0
    // x 0 screen.
    if (!ShowsLayout(mode, header)) return "no display mode fits the header";
    unsigned across = unsigned(width), down = unsigned(height);
    if (across > mode.screen_width || down > mode.screen_height) return "larger than " + ScreenText(mode);
    bool fills = across == mode.screen_width && down == mode.screen_height;
    bool named = header.h_res == mode.screen_width && header.v_res == mode.screen_height;
    return fills || named ? "" : "the header names no screen";
}

PixelShape PicturePixelShape(const PcxHeader& header) {
    ModeGuess guess = GuessMode(header);
    const DisplayMode& mode = ModeOf(guess);
    PixelShape shape;
    shape.basis = WhySquare(header, mode);
    // An empty basis means no objection; the screen's text then replaces it.
    if (shape.basis.empty()) {
        shape.screen = guess;
        shape.aspect = ModeAspect(guess);
        shape.basis = ScreenText(mode);
    }
    shape.text = std::to_string(shape.aspect.num) + ":" + std::to_string(shape.aspect.den);
    return shape;
}
