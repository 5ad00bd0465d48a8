// The PCX picture behind the header: the whole file in (or a window over it, moved along), its
// pixels out one row at a time, and what was found on the way (damage, oddities of the writer)
// as findings in plain words. Every size is checked against what the file's bytes can hold before
// anything is allocated, and a picture takes one scan line of memory whatever its size. Standard
// C++ only: the command line and the web page both decode with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where a picture's colours come from.
enum class PaletteKind : uint8_t {
    CgaRule,        // a 2-bit CGA picture: background and palette chosen by header bytes 16, 19
    HeaderTriples,  // the sixteen RGB triples of the header
    PcDefaults,     // the PC's sixteen text colours: version 3, or a header palette all zero
    Vga256,         // the 256-colour palette that follows the raster
    Greys,          // grey levels: an 8-bit picture without its palette, or black and white
    None,           // direct colour (RGB, RGBA): the pixels are the colours
};
const char* PaletteKindName(PaletteKind kind);  // "CGA rule", "header triples", ...

// Something the decoder found in the file, in plain words ("runs cross lines").
struct PcxFinding {
    std::string text;
    bool damage;  // pixels are missing, not merely stored in an unusual way
    bool operator==(const PcxFinding&) const = default;
};

// A picture being decoded: what its header says, its colours, and how far it is decoded. The
// file it was opened from must stay in place until the last row is taken.
struct PcxPicture {
    unsigned width = 0, height = 0;  // from the corners, read as signed 16-bit numbers
    unsigned bits_per_pixel = 0, planes = 0, bytes_per_line = 0, encoding = 0;
    unsigned channels = 0;  // bytes a pixel: 1, a palette index; 3, RGB; 4, RGBA
    PaletteKind palette_kind = PaletteKind::None;
    unsigned colours = 0;            // 2, 4, 8, 16 or 256; 0 for direct colour
    uint8_t palette[256][3] = {};    // RGB of each index below colours
    std::string layout;              // "8 bits x 1 plane"
    unsigned rows_decoded = 0;       // rows decoded so far
    unsigned rows_out = 0;           // rows NextPcxRow handed out, those past a damage included
    std::vector<PcxFinding> findings;
    bool intact = true;              // no finding is damage

    // The decoding position.
    const uint8_t* next = nullptr;        // the raster's next unread byte
    const uint8_t* raster_end = nullptr;  // where the raster's bytes end (before a palette there),
                                          // or the window does
    // The part of the file the decoder has: all of it, or a window over it (OpenPcxWindow).
    const uint8_t* window = nullptr;      // the file's byte at window_at
    uint64_t window_at = 0;
    uint64_t data_end = 0;                // where in the file the raster's bytes end
    bool palette_after_raster = false;    // its 256-colour palette is to be looked for where the
                                          // raster ends, beyond the window (TakePaletteAfterRaster)
    size_t run_left = 0;                  // bytes of a run that did not fit where it began
    uint8_t run_value = 0;                // the byte that run repeats
    std::vector<uint8_t> scan_line;       // one line of every plane, as stored, and room past it
};

// Why a file's first bytes (size of them, the whole file when it is shorter than a header) are
// no PCX picture's: "not a PCX picture (empty file)", "(first byte 104)", "(shorter than its
// 128-byte header)"; "" for a picture's header. Every part of the program says it so.
std::string NotPcxHeader(const uint8_t* bytes, size_t size);

// The most bytes a file with this 128-byte header can use: the header, its raster at two bytes a
// raster byte at most (a run of one), and the 256-colour palette with its marker. A reader need
// read no further.
uint64_t PcxBytesUsable(const uint8_t* header);

// Reads the header and chooses the palette. "" when the file is a picture to decode; else why
// it is none ("2 bits x 2 planes", "width below 1", "unknown encoding 2", "BytesPerLine 3 too
// small for width 50", "the data cannot hold 65535x65535 pixels"), decided before any memory
// is taken for it.
std::string OpenPcxPicture(const uint8_t* file, size_t size, PcxPicture& picture);

// A file too large to hold whole (a thumbnail's picture, of any size) is decoded through a window
// over it that the caller moves along. What the decoder is first given of it: the window over its
// first bytes (all of a file shorter than the header), its size, and its last bytes, where a
// 256-colour palette would be.
constexpr size_t PcxTailSize = 769;  // the palette's marker and its 256 triples
struct PcxFileView {
    const uint8_t* head;
    size_t head_size;
    uint64_t size;
    const uint8_t* tail;  // the file's last min(size, PcxTailSize) bytes
};
// OpenPcxPicture for such a file. A 256-colour picture whose palette is not at the file's end,
// and whose raster goes on beyond the window, is opened with palette_after_raster set: its rows
// read once (SkipPcxRow, on a copy) tell where the raster ends (PcxNextOffset), and the bytes
// there, handed to TakePaletteAfterRaster, are its palette or not.
std::string OpenPcxWindow(const PcxFileView& view, PcxPicture& picture);
// Where in the file the next raster byte is.
uint64_t PcxNextOffset(const PcxPicture& picture);
// True when the window may end before the next row does: it holds less than the most data a row
// can take, and the raster goes on beyond it. The caller then moves it (MovePcxWindow).
bool PcxWindowShort(const PcxPicture& picture);
// The window now holds count bytes of the file from offset at, which is no later than the next
// raster byte: those before it the decoder never reads again.
void MovePcxWindow(PcxPicture& picture, const uint8_t* window, size_t count, uint64_t at);
// The palette of a picture opened with palette_after_raster, from the count bytes where its raster
// ended (none when it did not end whole): the marker and 256 triples, or grey levels.
void TakePaletteAfterRaster(PcxPicture& picture, const uint8_t* bytes, size_t count);

// The next row into pixels (width * channels bytes). False once every row is out, or when the
// data is damaged: the rows before stay good, and a finding says what is missing.
bool DecodePcxRow(PcxPicture& picture, uint8_t* pixels);
// The same without making the row's pixels, for a check of the data alone: the rows and the
// findings are those DecodePcxRow gives.
bool SkipPcxRow(PcxPicture& picture);

// The one loop over a picture's rows, for whatever shows or writes it: the next of the rows its
// header promises, decoded, or zero (index 0, or black) once the data is damaged, as every viewer
// of it keeps the rows the file lacks. False once every row is out.
bool NextPcxRow(PcxPicture& picture, uint8_t* pixels);

// A decoded row as RGB (width * 3 bytes), for a viewer: palette indices looked up, alpha left out.
void RowToRgb(const PcxPicture& picture, const uint8_t* pixels, uint8_t* rgb);
