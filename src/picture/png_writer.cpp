#include "picture/png_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <zlib.h>

// How the rows are compressed, for speed at the size the usual writers give. Palette indices
// are names, not quantities: the predicting filters (Sub, Average, Paeth) make noise of them,
// so an index row goes as it is (None), and deflate at zlib's default level finds the rows and
// patterns that repeat. Colour rows go as their Paeth residuals, small numbers that zlib's
// run-length strategy codes about as tightly as its full search does on photographs, in a
// fifth of the time. A row that is the row above plus a constant (a vertical gradient, a fill
// whose colour steps each row) goes as its difference from that row (Up), which is one run
// whatever the row holds. Rows of fewer than 8 bits a pixel are packed by libpng and go as
// they are.
namespace {

// The deflate stream in chunks of 64 KB (libpng's 8 KB cost 12 bytes every 8 KB), from zlib's
// largest hash (libpng's default is the one below): both as Pillow writes, whose palette
// pictures then come out byte for byte the same size.
constexpr size_t IdatBytes = 65536;
constexpr int ZlibMemoryLevel = 9;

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

void WritePalette(PngWriter& writer, const PcxPicture& picture, int transparent) {
    png_color colours[256];
    for (unsigned index = 0; index < picture.colours; index++)
        colours[index] = {picture.palette[index][0], picture.palette[index][1], picture.palette[index][2]};
    png_set_PLTE(writer.png, writer.info, colours, int(picture.colours));
    if (FitTransparent(picture, transparent) != TransparentFit::Fits) return;
    png_byte alpha[256];
    std::fill(alpha, alpha + transparent, png_byte(255));  // entries past the last are opaque
    alpha[transparent] = 0;
    png_set_tRNS(writer.png, writer.info, alpha, transparent + 1, nullptr);
}

// The deflate strategy and the filters chosen between, as the comment at the top says; the
// level is zlib's default.
void ChooseCompression(PngWriter& writer, int bits, png_uint_32 width, png_uint_32 height) {
    if (bits < 8) return;  // libpng's own: None, the default strategy
    bool indexed = writer.channels == 1;
    png_set_compression_buffer_size(writer.png, IdatBytes);
    png_set_compression_mem_level(writer.png, ZlibMemoryLevel);
    png_set_compression_strategy(writer.png, indexed ? Z_DEFAULT_STRATEGY : Z_RLE);
    // Up and Paeth need the row above, which libpng keeps only for a picture whose filters at
    // its first row use it; a picture one pixel wide or high takes libpng's own.
    if (width < 2 || height < 2) return;
    writer.chosen_filters = PNG_FILTER_UP | (indexed ? PNG_FILTER_NONE : PNG_FILTER_PAETH);
    png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, writer.chosen_filters);
}

// The header chunks; on a failed write libpng comes back to the caller's setjmp.
void WriteHeader(PngWriter& writer, const PcxPicture& picture, PixelAspect aspect, const PngChoices& choices) {
    int bits = picture.channels == 1 ? IndexBits(picture.colours) : 8;
    png_uint_32 width = picture.width * writer.block.width, height = picture.height * writer.block.height;
    png_set_IHDR(writer.png, writer.info, width, height, bits, ColourType(picture.channels), PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture.channels == 1) WritePalette(writer, picture, choices.transparent);
    // pHYs counts pixels a unit: a pixel's width to height is the inverse of its counts. Square
    // blocks are square pixels, which need no chunk.
    if (aspect.num != aspect.den && !choices.square_blocks)
        png_set_pHYs(writer.png, writer.info, png_uint_32(aspect.den), png_uint_32(aspect.num), PNG_RESOLUTION_UNKNOWN);
    ChooseCompression(writer, bits, width, height);
    png_write_info(writer.png, writer.info);
    if (bits < 8) png_set_packing(writer.png);  // the decoder's rows hold an index a byte
}

// Whether the row goes better as its difference from the row above (Up) than as the other
// filter. Counted from the second pixel: the bytes that start something new in the difference
// (unlike the difference a pixel to the left) and in the row itself (unlike both the byte a
// pixel to the left and the byte above, either of which deflate takes from a match). Up wins
// where its bytes are mostly runs, fewer than one new in four, and fewer new than the row's.
// The counts stop as soon as the answer is known: a photograph's row is settled in its first
// quarter.
bool UpSuits(const uint8_t* row, const uint8_t* above, size_t bytes, unsigned channels) {
    constexpr size_t Stretch = 256;  // bytes counted between looks at the answer
    size_t limit = bytes / 4, up_new = 0, plain_new = 0;
    for (size_t start = channels; start < bytes && up_new < limit; start += Stretch) {
        size_t end = std::min(bytes, start + Stretch);
        for (size_t at = start; at < end; at++)
            up_new += uint8_t(row[at] - above[at]) != uint8_t(row[at - channels] - above[at - channels]);
    }
    if (up_new >= limit) return false;
    for (size_t start = channels; start < bytes && plain_new <= up_new; start += Stretch) {
        size_t end = std::min(bytes, start + Stretch);
        for (size_t at = start; at < end; at++)
            plain_new += row[at] != row[at - channels] && row[at] != above[at];
    }
    return up_new < plain_new;
}

// The picture's row with each pixel repeated across its block.
void Widen(const PngWriter& writer, const uint8_t* pixels, uint8_t* row) {
    if (writer.block.width == 1) {
        std::memcpy(row, pixels, writer.row_bytes);
        return;
    }
    for (size_t at = 0; at < writer.row_bytes; at += writer.channels)
        for (unsigned copy = 0; copy < writer.block.width; copy++, row += writer.channels)
            std::memcpy(row, pixels + at, writer.channels);
}

// Writes the widened row once, its filter chosen against the row written before it, which it
// then becomes. On a failed write libpng comes back to the caller's setjmp.
void WriteRow(PngWriter& writer) {
    size_t bytes = writer.rows.size() / 2;
    uint8_t* row = writer.rows.data();
    uint8_t* above = row + bytes;
    // libpng sets its buffers up at the first row for the filters then given: it chooses that row's
    if (writer.chosen_filters != 0 && writer.row_written) {
        bool up = UpSuits(row, above, bytes, writer.channels);
        png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, up ? PNG_FILTER_UP : writer.chosen_filters & ~PNG_FILTER_UP);
    }
    png_write_row(writer.png, row);
    writer.row_written = true;
    if (writer.chosen_filters != 0) std::memcpy(above, row, bytes);
}

bool Failed(PngWriter& writer) {
    writer.failed = true;
    return false;
}

// Writes the rows not given as zero, and the end of the PNG.
bool EndPng(PngWriter& writer) {
    if (writer.failed) return false;
    if (setjmp(png_jmpbuf(writer.png))) return Failed(writer);
    std::fill(writer.rows.begin(), writer.rows.begin() + std::ptrdiff_t(writer.rows.size() / 2), uint8_t(0));
    for (; writer.rows_left > 0; writer.rows_left--)
        for (unsigned copy = 0; copy < writer.block.height; copy++) WriteRow(writer);
    png_write_end(writer.png, writer.info);
    return true;
}

// A writer for rows of pixels of channels bytes, row_bytes a row, each pixel written as block, to
// file; false when libpng could not make one.
bool CreateWriter(PngWriter& writer, FILE* file, unsigned rows, unsigned channels, unsigned row_bytes, PixelBlock block) {
    writer = PngWriter{};
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    writer.failed = !writer.info;
    if (writer.failed) return false;
    writer.rows_left = rows;
    writer.channels = channels;
    writer.row_bytes = row_bytes;
    writer.block = block;
    writer.rows.assign(2 * size_t(writer.row_bytes) * writer.block.width, 0);
    png_init_io(writer.png, file);
    return true;
}

}  // namespace

TransparentFit FitTransparent(const PcxPicture& picture, int index) {
    if (picture.channels != 1) return TransparentFit::NoPalette;
    if (index < 0 || unsigned(index) >= picture.colours) return TransparentFit::BeyondPalette;
    return TransparentFit::Fits;
}

bool StartPng(PngWriter& writer, FILE* file, const PcxPicture& picture, PixelAspect aspect,
              const PngChoices& choices) {
    PixelBlock block = choices.square_blocks ? SquareBlock(aspect) : PixelBlock {};
    if (!CreateWriter(writer, file, picture.height, picture.channels, picture.width * picture.channels, block)) return false;
    if (setjmp(png_jmpbuf(writer.png))) return Failed(writer);
    WriteHeader(writer, picture, aspect, choices);
    return true;
}

bool StartRgbPng(PngWriter& writer, FILE* file, unsigned width, unsigned height) {
    if (!CreateWriter(writer, file, height, 3, width * 3, PixelBlock {})) return false;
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
    Widen(writer, pixels, writer.rows.data());
    if (setjmp(png_jmpbuf(writer.png))) return Failed(writer);
    for (unsigned copy = 0; copy < writer.block.height; copy++) WriteRow(writer);
    writer.rows_left--;
    return true;
}

bool FinishPng(PngWriter& writer, FILE* file) {
    bool written = writer.png && EndPng(writer);
    png_destroy_write_struct(&writer.png, &writer.info);
    writer.rows = {};
    return fflush(file) == 0 && !ferror(file) && written;
}
