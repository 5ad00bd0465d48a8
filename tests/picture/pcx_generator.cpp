/*
 * Builds PCX files in memory from a picture's pixels: RawRaster lays them out as plane lines,
 * Encode turns those into runs, and MakePcx joins header, raster and trailing bytes. Channels and
 * BytesPerLine hold the layout rules that pixel makers, raster and header share, so these agree
 * with each other. The remaining functions supply pixels, palettes and trailing bytes, overwrite
 * fields in finished bytes, or bind pages into a DCX file. Nothing is random or kept between
 * calls, so equal arguments give equal bytes.
 */
#include "picture/pcx_generator.h"

#include <algorithm>

namespace {

constexpr uint8_t RunMarker = 0xC0;
// The count has the six bits below the marker's two; a longer run would spill into the marker.
constexpr size_t LongestRun = 63;

// One plane of scan line y as stored: pixels from the high bits down, padding ones. A line too
// short for the width (a broken header) holds the pixels that fit.
void PutPlaneLine(const SourcePicture& source, unsigned y, unsigned plane, uint8_t* line) {
    unsigned bits = source.bits, channels = Channels(source), mask = (1u << bits) - 1;
    std::fill(line, line + BytesPerLine(source), 0xFF);
    // Width 17 in lines of 2 bytes at 1 bit a pixel: 16 pixels fit, the last is dropped.
    unsigned fit = std::min(source.width, BytesPerLine(source) * 8 / bits);
    for (unsigned x = 0; x < fit; x++) {
        unsigned pixel = source.pixels[(size_t(y) * source.width + x) * channels + plane % channels];
        // An index is spread over the planes, lowest bits in plane 0: index 5 in four 1-bit planes
        // sets planes 0 and 2.
        unsigned value = channels > 1 ? pixel : (pixel >> (plane * bits)) & mask;
        // At 2 bits, pixel 5 starts at bit 10: byte 1, shift 4. Depths of 1, 2, 4 and 8 never
        // straddle a byte.
        unsigned bit = x * bits, shift = 8 - bits - bit % 8;
        // The fill left ones here, so the pixel's bits are cleared before its value is set.
        line[bit / 8] = uint8_t((line[bit / 8] & ~(mask << shift)) | value << shift);
    }
}

std::vector<uint8_t> RawRaster(const SourcePicture& source) {
    size_t line = BytesPerLine(source);
    std::vector<uint8_t> raw(line * source.planes * source.height);
    for (unsigned y = 0; y < source.height; y++)
        for (unsigned plane = 0; plane < source.planes; plane++)
            PutPlaneLine(source, y, plane, &raw[(size_t(y) * source.planes + plane) * line]);
    return raw;
}

// A lone value of 0xC0 or more would read as a count, so it gets one too: 0xC5 becomes C1 C5,
// while 0x41 stays one byte. The run must be 1 to 63.
void PutRun(std::vector<uint8_t>& out, size_t run, uint8_t value, bool pair) {
    if (pair || run > 1 || value >= RunMarker) out.push_back(uint8_t(RunMarker | run));
    out.push_back(value);
}

// Encodes raw in pieces of piece bytes, no run crossing from one piece into the next.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& raw, size_t piece, const PcxOptions& options) {
    std::vector<uint8_t> out;
    bool pairs = options.runs == RunStyle::Pairs;
    // The last byte is held back for the overlong run written after the loop, which needs raw to
    // have at least one byte.
    size_t end = raw.size() - (options.overlong_last_run ? 1 : 0);
    // piece must not be 0, or start would never advance.
    for (size_t start = 0; start < end; start += piece) {
        if (options.empty_runs) out.insert(out.end(), {RunMarker, 0x99});
        size_t stop = std::min(start + piece, end);
        for (size_t at = start; at < stop;) {
            size_t run = 1;
            while (!pairs && at + run < stop && run < LongestRun && raw[at + run] == raw[at]) run++;
            PutRun(out, run, raw[at], pairs);
            at += run;
        }
    }
    // Count 5 for the one byte still due: four of them lie past the raster.
    if (options.overlong_last_run) PutRun(out, 5, raw.back(), true);
    return out;
}

}  // namespace

// At 8 bits each plane is a byte of its own in the pixel; at lower depths the planes together make
// one index.
unsigned Channels(const SourcePicture& source) { return source.bits == 8 ? source.planes : 1; }

unsigned BytesPerLine(const SourcePicture& source) {
    // A given length is taken as it is, even odd or too short, so that a case can ask for a bad
    // one.
    if (source.bytes_per_line) return source.bytes_per_line;
    unsigned bytes = (source.width * source.bits + 7) / 8;
    return bytes + bytes % 2;
}

SourcePicture MakeSource(unsigned width, unsigned height, unsigned bits, unsigned planes,
                         unsigned bytes_per_line) {
    SourcePicture source{width, height, bits, planes, bytes_per_line, {}};
    unsigned channels = Channels(source);
    // The modulus keeps each index within the bits its planes can store: 1 bit x 3 planes gives 0
    // to 7.
    unsigned colours = channels > 1 ? 256 : 1u << (bits * planes);
    for (unsigned y = 0; y < height; y++)
        for (unsigned x = 0; x < width; x++)
            for (unsigned c = 0; c < channels; c++)  // runs of four, broken by a single pixel
                source.pixels.push_back(uint8_t(((x / 4) * 7 + y * 3 + c * 50 + (x % 5 == 4 ? x : 0)) % colours));
    return source;
}

// Below 8 bits, value must be under 2^(bits * planes): PutPlaneLine drops higher bits, and the
// decoded pixels would no longer match.
SourcePicture SolidSource(unsigned width, unsigned height, unsigned bits, unsigned planes, uint8_t value) {
    SourcePicture source{width, height, bits, planes, 0, {}};
    source.pixels.assign(size_t(width) * height * Channels(source), value);
    return source;
}

// Overwrites in place and never grows the vector, so at + 1 must already exist.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = uint8_t(value & 0xFF);
    bytes[at + 1] = uint8_t(value >> 8);
}

std::vector<uint8_t> MakePcx(const SourcePicture& source, const PcxOptions& options) {
    std::vector<uint8_t> file(PcxHeaderSize, 0);
    file[0] = 0x0A;
    file[1] = options.version;
    file[2] = options.encoding;
    file[3] = uint8_t(source.bits);
    PutWord(file, 4, uint16_t(options.x_min));
    PutWord(file, 6, uint16_t(options.y_min));
    // Corners are inclusive: x_min -3 with width 7 gives x_max 3. Negative corners are stored in
    // two's complement, -3 as 0xFFFD.
    PutWord(file, 8, uint16_t(options.x_min + int(source.width) - 1));
    PutWord(file, 10, uint16_t(options.y_min + int(source.height) - 1));
    PutWord(file, 12, options.h_res);
    PutWord(file, 14, options.v_res);
    std::copy(options.palette.begin(), options.palette.end(), file.begin() + 16);
    file[65] = uint8_t(source.planes);
    PutWord(file, 66, uint16_t(BytesPerLine(source)));
    PutWord(file, PaletteInfoAt, 1);
    std::vector<uint8_t> raw = RawRaster(source);
    // The piece bounds the runs: the whole raster for OneStream, else one plane's line.
    size_t piece = options.runs == RunStyle::OneStream ? raw.size() : BytesPerLine(source);
    // With encoding 0 the run options have no effect; any other value, even an unknown one, gets
    // runs.
    std::vector<uint8_t> raster = options.encoding == 0 ? raw : Encode(raw, piece, options);
    file.insert(file.end(), raster.begin(), raster.end());
    file.insert(file.end(), options.after_raster.begin(), options.after_raster.end());
    return file;
}

// No channel wraps: colour 15 is 255, 60, 205. The first byte alone tells the colours apart.
std::array<uint8_t, 48> DistinctTriples() {
    std::array<uint8_t, 48> triples{};
    for (unsigned colour = 0; colour < 16; colour++) {
        triples[colour * 3] = uint8_t(colour * 17);
        triples[colour * 3 + 1] = uint8_t(255 - colour * 13);
        triples[colour * 3 + 2] = uint8_t(40 + colour * 11);
    }
    return triples;
}

PcxOptions WithTriples(PcxOptions options) {
    options.palette = DistinctTriples();
    return options;
}

PcxOptions CgaChoice(uint8_t background, uint8_t choice) {
    PcxOptions options;
    // Only the low nibble of background survives: 6 is stored as 0x60.
    options.palette[0] = uint8_t(background << 4);
    options.palette[3] = choice;
    return options;
}

PcxOptions CgaScreen(std::array<uint8_t, 12> bytes, uint16_t h_res, uint16_t v_res) {
    PcxOptions options{.version = 5, .h_res = h_res, .v_res = v_res};
    std::copy(bytes.begin(), bytes.end(), options.palette.begin());
    const char path[] = "C:\\PAINT\\PICTURE.PCX";
    // sizeof counts the closing zero: 12 + 21 bytes of the 48 are used, and a longer path must
    // still fit.
    std::copy(path, path + sizeof path, options.palette.begin() + bytes.size());
    return options;
}

std::vector<uint8_t> VgaPalette() {
    std::vector<uint8_t> palette{0x0C};
    for (unsigned index = 0; index < 256; index++)
        palette.insert(palette.end(), {uint8_t(index), uint8_t(255 - index), uint8_t(index * 7)});
    return palette;
}

// The values run from 0x20 to 0x79, so none is the palette marker 0x0C or a run's count byte.
std::vector<uint8_t> Junk(size_t count) {
    std::vector<uint8_t> junk;
    for (size_t at = 0; at < count; at++) junk.push_back(uint8_t(0x20 + at % 90));
    return junk;
}

std::vector<uint8_t> HugeClaim() {
    std::vector<uint8_t> file = MakePcx(MakeSource(8, 8, 8, 1), {});
    file.resize(1024, 0x41);
    for (size_t at : {4, 6}) PutWord(file, at, 0x8000);
    // 32766 - (-32768) + 1 = 65535 pixels each way.
    for (size_t at : {8, 10}) PutWord(file, at, 0x7FFE);
    PutWord(file, 66, 0xFFFF);
    return file;
}

void PutLong(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    PutWord(bytes, at, uint16_t(value & 0xFFFF));
    PutWord(bytes, at + 2, uint16_t(value >> 16));
}

std::vector<uint8_t> MakeDcx(const std::vector<std::vector<uint8_t>>& pages) {
    std::vector<uint8_t> file(DcxOffsetAt(pages.size()) + 4, 0);  // the list ends in 0
    PutLong(file, 0, 987654321);
    for (size_t page = 0; page < pages.size(); page++) {
        // The offset is the size before the page is appended, so this must precede the insert.
        // With two pages the list takes 16 bytes and the first page starts at 16.
        PutLong(file, DcxOffsetAt(page), uint32_t(file.size()));
        file.insert(file.end(), pages[page].begin(), pages[page].end());
    }
    return file;
}
