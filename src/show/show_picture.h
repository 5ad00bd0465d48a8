// Showing a picture on the terminal of standard output, at the pixel aspect of the display it
// was made for, scaled to the terminal's width and at most its height less two rows, with the
// best protocol the terminal has (terminal_graphics): its own colours and the codes of the
// graphics encoders, written so that no sequence is left open on any way out.
#pragma once
#include <string>
#include "graphics/half_blocks.h"
#include "graphics/scaling.h"
#include "show/terminal_graphics.h"

// Where a picture may go: the cells it may fill and the size of one cell in screen pixels.
struct PictureArea {
    GridSize cells;
    int cell_width = 0, cell_height = 0;
};
// A cell's size where the terminal does not tell it: 8 x 16 pixels, so that a half block's
// pixels are square.
constexpr int AssumedCellWidth = 8, AssumedCellHeight = 16;
constexpr int RowsLeftFree = 2;  // under the picture: the prompt and the line it was typed on

// The codes that show image in area with protocol, half blocks in the colours given: from the
// start of the cursor's line, the cursor left at the start of the line below the picture
// whatever the protocol.
std::string PictureCodes(const RgbImage& image, PixelAspect aspect, TerminalGraphics graphics, PictureArea area,
                         TextColours colours);

// Shows image below the cursor. The terminal is asked what it can draw at the first call; the
// signals are caught while it is asked and while the picture is written, and then released.
// Ctrl-C or a signal that ends the program cuts the picture off, ends its sequence and ends
// the program by the signal; a suspend does the same but stops, and the picture is written
// again whole once continued.
void ShowPicture(const RgbImage& image, PixelAspect aspect);
