// A decoded PCX picture written as PNG, a row at a time as it is decoded, with exact pixels:
// indexed with its palette where it has one, RGB or RGBA otherwise, and the display's pixel
// aspect where it is not square, either as a pHYs chunk or as blocks of square pixels; or an
// image of red, green and blue made from one (a thumbnail). The caller owns the file it writes to.
#pragma once
#include <cstdint>
#include <cstdio>
#include <png.h>
#include <vector>

#include "picture/pcx_picture.h"
#include "picture/pixel_shape.h"

// What a PNG holds beyond the picture's pixels and colours.
struct PngChoices {
    bool square_blocks = false;  // each pixel written as SquareBlock(aspect), sharp, with no pHYs
    int transparent = -1;        // a palette index written fully transparent (tRNS); -1 none
};

// Whether a palette index can be made transparent in a picture's PNG: only an indexed picture's
// (its palette, its greys, its two colours) and only an index below its colours.
enum class TransparentFit : uint8_t {
    Fits,
    NoPalette,      // RGB or RGBA: the pixels are their colours
    BeyondPalette,  // the index is not below the picture's colours
};
TransparentFit FitTransparent(const PcxPicture& picture, int index);

// A PNG being written. Failed once any write failed (a full disk): the rest is skipped.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned rows_left = 0;     // picture rows the header promised that have not been written
    unsigned row_bytes = 0;     // bytes of one row as the picture decodes it
    unsigned channels = 0;      // bytes a pixel in those rows
    PixelBlock block;           // each picture pixel as this many PNG pixels
    int chosen_filters = 0;     // the two filters chosen between row by row; 0: libpng's one
    std::vector<uint8_t> rows;  // the PNG row being written, then the one written before it
    bool row_written = false;   // a PNG row has gone out: the filters are libpng's until then
    bool failed = false;
};

// Writes the PNG's header (and palette) for picture to file: with a pHYs chunk for the pixel's
// aspect where it is not square, or each pixel as a square block. A transparent index that does
// not fit (FitTransparent) is left out, the PNG written without it. False when it could not.
bool StartPng(PngWriter& writer, FILE* file, const PcxPicture& picture, PixelAspect aspect,
              const PngChoices& choices = {});
// Writes the header of an RGB image of square pixels (a thumbnail, compressed fast), width * 3
// bytes a row. False when it could not.
bool StartRgbPng(PngWriter& writer, FILE* file, unsigned width, unsigned height);
// Writes one row as DecodePcxRow gives it (or of the RGB image). False once a write has failed.
bool WritePngRow(PngWriter& writer, const uint8_t* pixels);
// Ends the PNG, rows the picture did not give (it was damaged) left at zero, and flushes the
// file; frees the writer's memory in every case. True when the whole PNG was written.
bool FinishPng(PngWriter& writer, FILE* file);
