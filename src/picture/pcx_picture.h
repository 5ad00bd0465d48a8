// The PCX picture behind the header: the whole file in, its pixels out one row at a time, and
// what was found on the way (damage, oddities of the writer) as findings in plain words. Every
// size is checked against what the file's bytes can hold before anything is allocated, and a
// picture takes one scan line of memory whatever its size. Standard C++ only: the command line
// and the web page both decode with it.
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
    unsigned rows_decoded = 0;       // rows handed out so far
    std::vector<PcxFinding> findings;
    bool intact = true;              // no finding is damage

    // The decoding position.
    const uint8_t* next = nullptr;        // the raster's next unread byte
    const uint8_t* raster_end = nullptr;  // where the raster's bytes end (before a palette there)
    size_t run_left = 0;                  // bytes of a run that did not fit where it began
    uint8_t run_value = 0;                // the byte that run repeats
    bool data_ended = false;              // the raster ended before its rows: no row after
    std::vector<uint8_t> scan_line;       // one line of every plane, as stored, and room past it
};

// Reads the header and chooses the palette. "" when the file is a picture to decode; else why
// it is none ("2 bits x 2 planes", "width below 1", "unknown encoding 2", "BytesPerLine 3 too
// small for width 50", "the data cannot hold 65535x65535 pixels"), decided before any memory
// is taken for it.
std::string OpenPcxPicture(const uint8_t* file, size_t size, PcxPicture& picture);

// The next row into pixels (width * channels bytes). False once every row is out, or when the
// raster's data ends: the rows before stay good, and a finding says what is missing. Damage
// outside the raster (a cut 256-colour palette) leaves every row to be taken.
bool DecodePcxRow(PcxPicture& picture, uint8_t* pixels);
// The same without making the row's pixels, for a check of the data alone: the rows and the
// findings are those DecodePcxRow gives.
bool SkipPcxRow(PcxPicture& picture);

// A decoded row as RGB (width * 3 bytes), for a viewer: palette indices looked up, alpha left out.
void RowToRgb(const PcxPicture& picture, const uint8_t* pixels, uint8_t* rgb);
