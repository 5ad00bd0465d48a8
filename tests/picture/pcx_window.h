// A PCX file decoded as a reader that cannot hold it whole decodes it: through a window of a few
// rows' data over the file's bytes, moved on whenever the decoder says the next row may reach past
// it, the palette after the raster found by a first reading of the rows. For the tests and the
// fuzzer, to compare with the same file decoded whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "picture/pcx_picture.h"

// The smallest window the decoder can take the file's rows through, for its header: four times
// a line's bytes (room for an empty run before each byte), and never less than the header.
size_t SmallestWindow(const std::vector<uint8_t>& file);

// Every row the decoder gives through the window, up to the first it does not give, into pixels;
// why the file is no picture, or "".
std::string DecodeThroughWindow(const std::vector<uint8_t>& file, size_t window_size, PcxPicture& picture,
                                std::vector<uint8_t>& pixels);
