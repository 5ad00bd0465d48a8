// Half blocks read back by an independent terminal emulator, libvterm: both colours of every
// cell against the tests' own mean of the pixels it covers.
#include <gtest/gtest.h>
#include <vterm.h>
#include <set>
#include "graphics/half_blocks.h"
#include "support/cell_colours.h"
#include "support/pictures.h"

static int ExpectedColour(const RgbImage& means, int x, int y, TextColours colours) {
    if (y >= means.height) return -1;
    return ExpectedHalf(&means.bytes[(size_t(y) * means.width + x) * 3], colours);
}

// The picture is scaled by whole blocks of 2 x 3, so the test's mean is simple; its last pixel
// row has a cell row of its own, with the terminal's background under it. Its left half is a
// gradient; in its right half, cells of two colours A and B follow each other as A over B, B
// over A, B over B and A over A, so that each glyph is the cheapest somewhere.
TEST(HalfBlockCodes, CellsShowTheMeansOfTheirPixels) {
    RgbImage picture = GradientPicture(120, 81);
    for (int y = 0; y < 81; ++y) {
        for (int x = 60; x < 120; ++x) {
            const uint8_t a[] = {uint8_t(y / 6 * 20), 100, 50}, b[] = {200, uint8_t(y / 6 * 10), 255};
            bool upper = y % 6 < 3;
            bool shows_a = x / 2 % 4 == 0 ? upper : x / 2 % 4 == 1 ? !upper : x / 2 % 4 == 3;
            std::copy_n(shows_a ? a : b, 3, &picture.bytes[(size_t(y) * 120 + x) * 3]);
        }
    }
    RgbImage means = BlockMeans(picture, 2, 3);  // 60 x 27
    for (TextColours colours : {TextColours::TrueColour, TextColours::Cube256, TextColours::Ansi16, TextColours::Ansi8}) {
        VTerm* terminal = vterm_new(20, 70);
        vterm_set_utf8(terminal, 1);
        VTermScreen* screen = vterm_obtain_screen(terminal);
        vterm_screen_reset(screen, 1);
        std::string codes = HalfBlockCodes(ScaleByArea(picture, 60, 27), colours);
        for (char& byte : codes) {  // a terminal's output modes make each new line a return too
            if (byte == '\n') vterm_input_write(terminal, "\r", 1);
            vterm_input_write(terminal, &byte, 1);
        }
        for (int row = 0; row < 14; ++row) {
            for (int column = 0; column < 60; ++column) {
                VTermScreenCell cell {};
                vterm_screen_get_cell(screen, VTermPos {row, column}, &cell);
                auto [upper, lower] = ShownHalves(cell);
                EXPECT_EQ(upper, ExpectedColour(means, column, 2 * row, colours)) << int(colours) << ": " << row << "," << column;
                EXPECT_EQ(lower, ExpectedColour(means, column, 2 * row + 1, colours)) << int(colours) << ": " << row << "," << column;
            }
        }
        VTermScreenCell after {};
        vterm_screen_get_cell(screen, VTermPos {0, 60}, &after);
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&after.bg)) << "a row ends in the terminal's own colours";
        vterm_free(terminal);
    }
}

// A grey ramp in 256 colours takes every grey the terminal has, the 24 between the cube's six
// as well, each a grey: no bands of six, no olive dark greys.
TEST(HalfBlockCodes, GreyRampTakesEveryGreyOf256Colours) {
    RgbImage ramp {240, 2, {}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 240; ++x) ramp.bytes.insert(ramp.bytes.end(), 3, uint8_t(x * 255 / 239));
    }
    VTerm* terminal = vterm_new(2, 240);
    vterm_set_utf8(terminal, 1);
    VTermScreen* screen = vterm_obtain_screen(terminal);
    vterm_screen_reset(screen, 1);
    std::string codes = HalfBlockCodes(ramp, TextColours::Cube256);
    vterm_input_write(terminal, codes.data(), codes.size());
    std::set<int> greys;
    for (int column = 0; column < 240; ++column) {
        VTermScreenCell cell {};
        vterm_screen_get_cell(screen, VTermPos {0, column}, &cell);
        int shown = ShownHalves(cell).first;
        ASSERT_GE(shown, 16) << column;
        const auto& rgb = XtermColours[size_t(shown)];
        EXPECT_TRUE(rgb[0] == rgb[1] && rgb[1] == rgb[2]) << "column " << column << " shows colour " << shown;
        greys.insert(shown);
    }
    EXPECT_EQ(greys.size(), 30u) << "the cube's 6 greys and the 24 between";
    vterm_free(terminal);
}

// A transparent pixel is the terminal's own background wherever it is in a cell, above, below,
// both or a last row of its own, in every palette, and never the text colour of a glyph; the
// opaque half beside it keeps its colour.
TEST(HalfBlockCodes, TransparentPixelsShowTheTerminalsBackground) {
    const uint8_t Orange[] = {230, 120, 20};
    // Columns: clear over orange, orange over clear, clear over clear, orange over orange; a
    // last row of its own clear, orange, orange, clear; between, rows of orange over clear.
    const std::vector<uint8_t> clear = {1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1};
    RgbImage picture {4, 5, {}, clear};
    for (size_t at = 0; at < clear.size(); ++at) picture.bytes.insert(picture.bytes.end(), Orange, Orange + 3);
    for (TextColours colours : {TextColours::TrueColour, TextColours::Cube256, TextColours::Ansi16, TextColours::Ansi8}) {
        VTerm* terminal = vterm_new(5, 10);
        vterm_set_utf8(terminal, 1);
        VTermScreen* screen = vterm_obtain_screen(terminal);
        vterm_screen_reset(screen, 1);
        vterm_input_write(terminal, "\x1b[41m", 5);  // a pen left red before the picture
        std::string codes = HalfBlockCodes(picture, colours);
        for (char& byte : codes) {
            if (byte == '\n') vterm_input_write(terminal, "\r", 1);
            vterm_input_write(terminal, &byte, 1);
        }
        int orange = ExpectedHalf(Orange, colours);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                VTermScreenCell cell {};
                vterm_screen_get_cell(screen, VTermPos {row, column}, &cell);
                auto [upper, lower] = ShownHalves(cell);
                int y = 2 * row;
                EXPECT_EQ(upper, clear[size_t(y) * 4 + column] ? -1 : orange) << int(colours) << ": " << row << "," << column;
                int lower_wanted = y + 1 == 5 || clear[size_t(y + 1) * 4 + column] ? -1 : orange;
                EXPECT_EQ(lower, lower_wanted) << int(colours) << ": " << row << "," << column;
            }
        }
        vterm_free(terminal);
    }
}
