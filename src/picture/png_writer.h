// A decoded PCX picture written as PNG, a row at a time as it is decoded, with exact pixels:
// indexed with its palette where it has one, RGB or RGBA otherwise, and the display's pixel
// aspect where it is not square; or an image of red, green and blue made from one (a thumbnail).
// The caller owns the file it writes to.
#pragma once
#include <cstdint>
#include <cstdio>
#include <png.h>

#include "picture/pcx_picture.h"
#include "picture/pixel_shape.h"

// A PNG being written. Failed once any write failed (a full disk): the rest is skipped.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned rows_left = 0;    // rows the header promised that have not been written
    unsigned row_bytes = 0;    // bytes of one row as the picture decodes it
    bool failed = false;
};

// Writes the PNG's header (and palette) for picture to file, with a pHYs chunk for the pixel's
// aspect where it is not square. False when it could not.
bool StartPng(PngWriter& writer, FILE* file, const PcxPicture& picture, PixelAspect aspect);
// Writes the header of an RGB image of square pixels (a thumbnail, compressed fast), width * 3
// bytes a row. False when it could not.
bool StartRgbPng(PngWriter& writer, FILE* file, unsigned width, unsigned height);
// Writes one row as DecodePcxRow gives it (or of the RGB image). False once a write has failed.
bool WritePngRow(PngWriter& writer, const uint8_t* pixels);
// Ends the PNG, rows the picture did not give (it was damaged) left at zero, and flushes the
// file; frees the writer's memory in every case. True when the whole PNG was written.
bool FinishPng(PngWriter& writer, FILE* file);
