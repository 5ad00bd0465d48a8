// What the page shows that the program knows, so that the page says none of it again: the PC's
// sixteen colours, in which the page paints the screen's cells, and what the prompt's field takes,
// by which the page tells a picture whose name its Report button could not type. The page reads
// them from the first of its modules to load (src/web/page.html).
#pragma once
#include <cstdint>

extern "C" {
const uint8_t* PageColours();  // red, green, blue of the PC's colours 0..15, one after another
int PageFieldWidth();          // the characters the prompt's field holds
// Whether a character typed into the prompt (a Unicode code point) goes into its field: it stands
// for one of the PC's codes that the field takes.
bool PageFieldTakes(uint32_t code_point);
}
