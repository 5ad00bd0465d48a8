// The PCX picture behind the header: the whole file in (or a window over it, moved along), its
// pixels out one row at a time, and what was found on the way (damage, oddities of the writer)
// as findings in plain words. Every size is checked against what the file's bytes can hold before
// anything is allocated, and a picture takes one scan line of memory whatever its size. Standard
// C++ only: the command line and the web page both decode with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "picture/pcx_rules.h"

// The colours of a picture made on the CGA. The header's 48 bytes hold sixteen RGB triples in
// most pictures; the paint programs of the CGA's time kept the CGA's own settings in some of them
// instead, which the rules below read, first to last, as far as real pictures of that time decide:
//   byte 16, high nibble  the colour register, a PC colour 0..15: colour 0 (the background) of a
//                         4-colour picture, the colour of a 1 bit of a 2-colour one
//   byte 19               bit 7 colour burst off (palette cyan, red, light grey), else bit 6
//                         palette 1 (cyan, magenta, light grey) or 0 (green, red, brown); bit 5
//                         the bright form of the palette (light cyan, ... white; light green,
//                         light red, yellow)
//   bytes 20, 21          colour 1's green and blue: palette 0 when byte 20 is greater than
//                         byte 21, else palette 1; bright when either is above 200
//   other bytes           not read by these rules: the version-5 writer leaves byte 16 repeated
//                         in 17 and 18, other bits in 19, parts of triples and its DOS path there
// 1. "CGA bytes 20 and 21": a 2 bits x 1 plane picture of version 5 made on the 320x200 screen
//    (as the pixel shape decides it): colour 0 from byte 16, the palette from bytes 20 and 21.
//    Byte 19 is not read: the version-5 writer's bits there contradict its pictures.
// 2. "CGA byte 19": any other 2 bits x 1 plane picture whose first four triples are zero but for
//    bytes 16 and 19: colour 0 from byte 16, the palette from byte 19.
// 3. "CGA foreground": a 1 bit x 1 plane picture of version 5 made on the 640x200 screen: a 0 bit
//    black, as the CGA shows it there always, a 1 bit the colour in byte 16. A register of 0
//    (black on black) is no picture's: there the header's triples are RGB, as other writers
//    store black.
// Every other 2 bits x 1 plane picture reads the triples as RGB ("header triples"): one of
// another version, of another size (a 2-bit 512x512 picture with its own colours), of no screen;
// so does every other 1 bit x 1 plane picture whose first two triples differ (alike, it is black
// and white: "greys").
enum class PaletteKind : uint8_t {
    CgaEntryOne,    // rule 1 above
    CgaChoice,      // rule 2
    CgaForeground,  // rule 3
    HeaderTriples,  // the sixteen RGB triples of the header
    PcDefaults,     // the PC's sixteen text colours: version 3, or a header palette all zero
    Vga256,         // the 256-colour palette that follows the raster
    Greys,          // grey levels: an 8-bit picture without its palette, or black and white
    None,           // direct colour (RGB, RGBA): the pixels are the colours
    Overridden,     // the colours the user chose in place of the file's (a PaletteOverride)
};
const char* PaletteKindName(PaletteKind kind);  // "CGA byte 19", "header triples", ...

// Colours a user sets for a picture in place of those its file gives, where no rule can tell
// (a writer that filled the header palette with junk).
enum class PaletteChoice : uint8_t {
    File,        // no override: the colours the rules above give
    Cga0,        // "cga0": green, red, brown
    Cga0Bright,  // "cga0-bright": light green, light red, yellow
    Cga1,        // "cga1": cyan, magenta, light grey
    Cga1Bright,  // "cga1-bright": light cyan, light magenta, white
    CgaMode5,    // "cga-mode5", colour burst off: cyan, red, light grey
    Ega,         // "ega": the PC's sixteen colours
    Mono,        // "mono": 0 black, 1 white
    Header,      // "header": the header's sixteen triples as RGB
};
struct PaletteOverride {
    PaletteChoice choice = PaletteChoice::File;
    uint8_t background = 0;  // colour 0 of a CGA kind, a PC colour 0..15 ("cga1:9")
};
// Reads the text of a choice into override: a kind's name, a CGA kind's with ":N" for its
// background. "" when it names one; else why not, override left as it was ("unknown palette
// kind 'cga2' (cga0, ...)", "the background of cga1 is 0..15, not '16'", "ega takes no
// background").
std::string ParsePaletteOverride(std::string_view text, PaletteOverride& override);
// Why the override does not fit a picture of this layout ("cga1 is for 2-bit pictures, not 8
// bits x 1 plane"), or "". The CGA kinds fit 4 colours, mono 2, ega and header 2 to 16.
std::string PaletteOverrideMisfit(const PaletteOverride& override, unsigned bits_per_pixel, unsigned planes);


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
    std::vector<PcxFinding> findings;  // in the order found; a picture refused has its reason alone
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
    bool palette_kept = false;            // made on the 256-colour screen by the version that keeps
                                          // the palette: without it, damage
    bool data_ended = false;              // the raster ended before its rows: no row after
    std::vector<uint8_t> scan_line;       // one line of every plane, as stored, and room past it
};

// Why a file's first bytes (size of them, the whole file when it is shorter than a header) are
// no PCX picture's: "not a PCX picture (empty file)", "(first byte 104)", "(shorter than its
// 128-byte header)"; "" for a picture's header. Every part of the program says it so. The
// finding is the same under its code, its text "" for a picture's header.
std::string NotPcxHeader(const uint8_t* bytes, size_t size);
PcxFinding NotPcxFinding(const uint8_t* bytes, size_t size);

// The most bytes a file with this 128-byte header can use: the header, its raster at two bytes a
// raster byte at most (a run of one), and the 256-colour palette with its marker. A reader need
// read no further.
uint64_t PcxBytesUsable(const uint8_t* header);

// Reads the header and chooses the palette. "" when the file is a picture to decode; else why
// it is none ("2 bits x 2 planes", "width below 1", "unknown encoding 2", "BytesPerLine 3 too
// small for width 50", "the data cannot hold 65535x65535 pixels"), decided before any memory
// is taken for it, and then the picture's one finding. With an override the picture takes its
// colours, and is refused when they do not fit its layout (PaletteOverrideMisfit's words).
// A picture to decode has the findings of its header already: the rules of the format it breaks
// (pcx_rules.h), and its palette's; those of its raster come as its rows are taken, and what
// follows the raster once the last row is.
std::string OpenPcxPicture(const uint8_t* file, size_t size, PcxPicture& picture,
                           const PaletteOverride& override = {});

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
std::string OpenPcxWindow(const PcxFileView& view, PcxPicture& picture, const PaletteOverride& override = {});
// Where in the file the next raster byte is.
uint64_t PcxNextOffset(const PcxPicture& picture);
// True when the window may end before the next row does: it holds less than the most data a row
// can take, and the raster goes on beyond it. The caller then moves it (MovePcxWindow).
bool PcxWindowShort(const PcxPicture& picture);
// The window now holds count bytes of the file from offset at, which is no later than the next
// raster byte: those before it the decoder never reads again.
void MovePcxWindow(PcxPicture& picture, const uint8_t* window, size_t count, uint64_t at);
// The palette of a picture opened with palette_after_raster, from the count bytes at offset `at`
// where its raster ended (none when it did not end whole): the marker and 256 triples, or grey
// levels. The raster ends where a palette's marker is.
void TakePaletteAfterRaster(PcxPicture& picture, const uint8_t* bytes, size_t count, uint64_t at);

// The next row into pixels (width * channels bytes). False once every row is out, or when the
// raster's data ends: the rows before stay good, and a finding says what is missing. Damage
// outside the raster (a cut 256-colour palette) leaves every row to be taken.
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
