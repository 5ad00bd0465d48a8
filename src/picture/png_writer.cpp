#include "picture/png_writer.h"

#include <csetjmp>
#include <vector>

namespace {

// libpng reports a failed write only through its error handler, which must not return: it
// goes back to the setjmp of the call that failed. It stays quiet, so that the program says in
// its own words which file could not be written.
[[noreturn]] void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarned(png_structp, png_const_charp) {}

// The fewest bits a PNG palette index can take for the picture's colours.
int IndexBits(unsigned colours) {
    int bits = 1;
    while ((1u << bits) < colours) bits *= 2;
    return bits;
}

int ColourType(unsigned channels) {
    if (channels == 1) return PNG_COLOR_TYPE_PALETTE;
    return channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
}

// The header chunks; on a failed write libpng comes back to the caller's setjmp.
void WriteHeader(PngWriter& writer, const PcxPicture& picture, PixelAspect aspect) {
    int bits = picture.channels == 1 ? IndexBits(picture.colours) : 8;
    png_set_IHDR(writer.png, writer.info, picture.width, picture.height, bits,
                 ColourType(picture.channels), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (picture.channels == 1) {
        png_color colours[256];
        for (unsigned index = 0; index < picture.colours; index++)
            colours[index] = {picture.palette[index][0], picture.palette[index][1], picture.palette[index][2]};
        png_set_PLTE(writer.png, writer.info, colours, int(picture.colours));
    }
    // pHYs counts pixels a unit: a pixel's width to height is the inverse of its counts.
    if (aspect.num != aspect.den)
        png_set_pHYs(writer.png, writer.info, png_uint_32(aspect.den), png_uint_32(aspect.num), PNG_RESOLUTION_UNKNOWN);
    png_write_info(writer.png, writer.info);
    if (bits < 8) png_set_packing(writer.png);  // the decoder's rows hold an index a byte
}

bool Failed(PngWriter& writer) {
    writer.failed = true;
    return false;
}

// Writes the rows not given as zero, and the end of the PNG.
bool EndPng(PngWriter& writer, const uint8_t* zero_row) {
    if (writer.failed) return false;
    if (setjmp(png_jmpbuf(writer.png))) return Failed(writer);
    for (; writer.rows_left > 0; writer.rows_left--) png_write_row(writer.png, zero_row);
    png_write_end(writer.png, writer.info);
    return true;
}

// A writer for rows of row_bytes to file; false when libpng could not make one.
bool CreateWriter(PngWriter& writer, FILE* file, unsigned rows, unsigned row_bytes) {
    writer = PngWriter{};
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    writer.failed = !writer.info;
    if (writer.failed) return false;
    writer.rows_left = rows;
    writer.row_bytes = row_bytes;
    png_init_io(writer.png, file);
    return true;
}

}  // namespace

bool StartPng(PngWriter& writer, FILE* file, const PcxPicture& picture, PixelAspect aspect) {
    if (!CreateWriter(writer, file, picture.height, picture.width * picture.channels)) return false;
    if (setjmp(png_jmpbuf(writer.png))) return Failed(writer);
    WriteHeader(writer, picture, aspect);
    return true;
}

bool StartRgbPng(PngWriter& writer, FILE* file, unsigned width, unsigned height) {
    if (!CreateWriter(writer, file, height, width * 3)) return false;
    if (setjmp(png_jmpbuf(writer.png))) return Failed(writer);
    png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A thumbnail is read once, by the file manager that asked, which keeps it in its cache as a
    // PNG of its own making: compressed fast, not small.
    png_set_compression_level(writer.png, 1);
    png_write_info(writer.png, writer.info);
    return true;
}

bool WritePngRow(PngWriter& writer, const uint8_t* pixels) {
    if (writer.failed || writer.rows_left == 0) return false;
    if (setjmp(png_jmpbuf(writer.png))) return Failed(writer);
    png_write_row(writer.png, pixels);
    writer.rows_left--;
    return true;
}

bool FinishPng(PngWriter& writer, FILE* file) {
    std::vector<uint8_t> zero_row(writer.rows_left ? writer.row_bytes : 0);
    bool written = writer.png && EndPng(writer, zero_row.data());
    png_destroy_write_struct(&writer.png, &writer.info);
    return fflush(file) == 0 && !ferror(file) && written;
}
