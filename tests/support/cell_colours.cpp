/*
 * Turns the colours of an emulator cell into one number for each half and reckons the number a
 * pixel should give, so a test can compare the two directly.
 */
#include "support/cell_colours.h"
#include "support/pictures.h"

static int CellColour(const VTermColor& colour, bool is_default) {
    // Asked first, since a default colour still carries an index or an RGB value that would
    // otherwise be returned.
    if (is_default) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
}

std::pair<int, int> ShownHalves(const VTermScreenCell& cell) {
    int text = CellColour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    int back = CellColour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    switch (cell.chars[0]) {
    case 0x2580: return {text, back};  // upper half block
    case 0x2584: return {back, text};  // lower half block
    case 0x2588: return {text, text};  // full block
    case ' ':
    case 0: return {back, back};  // a cell never written shows its background
    }
    return {-2, -2};
}

int ExpectedHalf(const uint8_t* rgb, TextColours colours) {
    switch (colours) {
    case TextColours::Ansi8: return NearestXtermColour(rgb, 0, 8);
    case TextColours::Ansi16: return NearestXtermColour(rgb, 0, 16);
    case TextColours::Cube256: return NearestXtermColour(rgb, 16, 256);
    // Goes on to the packed value: 255, 128, 0 gives 0xFF8000.
    case TextColours::TrueColour: break;
    }
    return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}
