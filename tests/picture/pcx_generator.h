// The tests' own PCX writer: a source picture (the pixels a decoder must give back) laid out as
// scan lines and encoded as a case asks, so that each odd file of the corpus is one line of a
// table. Padding bits and bytes are ones, so that a reader that shows them is caught.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The pixels: a palette index each, or RGB(A) bytes for 8 bits x 3 or 4 planes.
struct SourcePicture {
    unsigned width, height, bits, planes;
    unsigned bytes_per_line;      // 0: the fewest whole bytes, made even
    std::vector<uint8_t> pixels;  // width * height * channels, row after row
};

// How the raster's runs are cut.
enum class RunStyle : uint8_t {
    PerPlane,   // no run leaves the plane of a line it begins in, as the format asks
    OneStream,  // the raster encoded as one stream: runs cross planes and lines
    Pairs,      // every byte a count byte and its value, so a cut can fall after a count
};

struct PcxOptions {
    uint8_t version = 5;
    uint8_t encoding = 1;           // 0: raw lines
    int16_t x_min = 0, y_min = 0;   // the upper left corner; the lower right follows the size
    uint16_t h_res = 0, v_res = 0;  // the screen the header names
    RunStyle runs = RunStyle::PerPlane;
    bool empty_runs = false;        // a "C0 xx" pair, which gives nothing, before every piece
    bool overlong_last_run = false; // the last byte as a run of five, past the raster's end
    std::array<uint8_t, 48> palette{};  // the header's sixteen triples
    std::vector<uint8_t> after_raster;  // what follows the raster: a palette, junk
};

constexpr size_t PcxHeaderSize = 128;
constexpr size_t PaletteInfoAt = 68;

SourcePicture MakeSource(unsigned width, unsigned height, unsigned bits, unsigned planes,
                         unsigned bytes_per_line = 0);  // a pattern of runs and single pixels
SourcePicture SolidSource(unsigned width, unsigned height, unsigned bits, unsigned planes,
                          uint8_t value);  // every byte of every pixel the same
unsigned Channels(const SourcePicture& source);
unsigned BytesPerLine(const SourcePicture& source);
std::vector<uint8_t> MakePcx(const SourcePicture& source, const PcxOptions& options);

std::array<uint8_t, 48> DistinctTriples();   // sixteen colours, no two alike, none all zero
PcxOptions WithTriples(PcxOptions options = {});  // those sixteen in the header
// Header bytes 16 and 19 of a CGA picture: background nibble, then burst, palette, brightness.
PcxOptions CgaChoice(uint8_t background, uint8_t choice);
// A picture as the version-5 paint program wrote it on a CGA screen: header bytes 16..27 as
// given, a DOS path after them, and the screen in h_res and v_res.
PcxOptions CgaScreen(std::array<uint8_t, 12> bytes, uint16_t h_res, uint16_t v_res);
std::vector<uint8_t> VgaPalette();           // the marker 12 and 256 distinct triples
std::vector<uint8_t> Junk(size_t count);     // bytes that are neither marker nor palette
// An 8-bit header's claim of 65535x65535 pixels, in lines of 64 KB, in a file of 1 KB.
std::vector<uint8_t> HugeClaim();
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value);  // little-endian
void PutLong(std::vector<uint8_t>& bytes, size_t at, uint32_t value);  // little-endian, 32 bits

// A DCX file of the pages given (each a PCX file's bytes, or any), one after another after their
// list: the magic number, each page's offset, 0. A page's offset is a 32-bit number at
// DcxOffsetAt(its index), which a case may set to where no page is.
std::vector<uint8_t> MakeDcx(const std::vector<std::vector<uint8_t>>& pages);
constexpr size_t DcxOffsetAt(size_t index) { return 4 + 4 * index; }
