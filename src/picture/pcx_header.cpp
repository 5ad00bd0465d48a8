#include "picture/pcx_header.h"
#include <numeric>

const DisplayMode DisplayModes[LastModeGuess + 1] = {
    {"- Unknown -", 0, 0},
    {"1:CGA Hi 2-color", 640, 200},
    {"2:CGA Lo 4-color", 320, 200},
    {"3:EGA-Lo 16-color", 320, 200},
    {"4:EGA 16-color", 640, 350},
    {"5:Hercules Mono", 720, 348},
    {"6:VGA Hi 16-color", 640, 480},
    {"7:VGA Lo 256-color", 320, 200},
};

static const DisplayMode& ModeOf(ModeGuess guess) { return DisplayModes[guess <= LastModeGuess ? guess : 0]; }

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
    if (mode.screen_width == 0) return SquarePixels;
    unsigned across = 4 * mode.screen_height, down = 3 * mode.screen_width;
    unsigned common = std::gcd(across, down);
    return {int(across / common), int(down / common)};
}
