#include "picture/pcx_picture.h"

#include <algorithm>
#include <cstring>
#include "picture/pc_colours.h"

namespace {

// Where the header keeps what the decoder reads; two-byte fields are little-endian.
constexpr size_t HeaderSize = 128;
constexpr size_t ManufacturerAt = 0, VersionAt = 1, EncodingAt = 2, BitsPerPixelAt = 3;
constexpr size_t XMinAt = 4, YMinAt = 6, XMaxAt = 8, YMaxAt = 10;
constexpr size_t PaletteAt = 16, PlanesAt = 65, BytesPerLineAt = 66;
constexpr size_t HeaderPaletteSize = 48;  // sixteen RGB triples
constexpr uint8_t PcxManufacturer = 0x0A;

constexpr uint8_t RunMarker = 0xC0;  // both top bits set: the low six count the next byte
constexpr size_t LongestRun = 63;    // what one byte pair can give
// The scan line's room beyond its end: a run is stored as one fixed-size fill, whatever its
// length, and what it puts past the run is written over by the bytes that follow.
constexpr size_t RunSlack = LongestRun + 1;
constexpr unsigned Uncompressed = 0, RunLength = 1;

constexpr uint8_t VgaPaletteMarker = 0x0C;  // the byte before the 256-colour palette
constexpr size_t VgaPaletteSize = 768;
static_assert(PcxTailSize == 1 + VgaPaletteSize);
// The version of the paint program that kept no palette: its pictures take the PC's colours.
constexpr uint8_t VersionWithoutPalette = 3;

// The layouts there are: bits of a pixel in one plane, planes, and bytes of a decoded pixel.
struct Layout {
    unsigned bits, planes, channels;
};
const Layout Layouts[] = {
    {1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1},  // bit planes: monochrome, CGA, EGA, VGA
    {2, 1, 1}, {4, 1, 1},                        // packed pixels, four and two a byte
    {8, 1, 1},                                   // 256 colours
    {8, 3, 3}, {8, 4, 4},                        // RGB, RGBA: one plane a channel
};

// The CGA's three graphics palettes, colours 1..3 as PC colours, in their dim forms; the bright
// form of each is eight more.
const uint8_t CgaPalettes[3][3] = {
    {2, 4, 6},  // palette 0: green, red, brown
    {3, 5, 7},  // palette 1: cyan, magenta, light grey
    {3, 4, 7},  // without colour burst: cyan, red, light grey
};
constexpr uint8_t CgaBurstOff = 0x80, CgaPaletteOne = 0x40, CgaBright = 0x20;
constexpr unsigned CgaBrightStep = 8;  // from a dim PC colour to its bright form

unsigned Word(const uint8_t* header, size_t at) { return header[at] | header[at + 1] << 8; }
// A side of the picture from its two corners, read as signed: 0 or less when they are crossed.
int Extent(const uint8_t* header, size_t min_at, size_t max_at) {
    return int16_t(Word(header, max_at)) - int16_t(Word(header, min_at)) + 1;
}

std::string LayoutText(unsigned bits, unsigned planes) {
    return std::to_string(bits) + (bits == 1 ? " bit x " : " bits x ") + std::to_string(planes) +
           (planes == 1 ? " plane" : " planes");
}

void Note(PcxPicture& picture, const std::string& text, bool damage) {
    for (const PcxFinding& finding : picture.findings)
        if (finding.text == text) return;
    picture.findings.push_back({text, damage});
    if (damage) picture.intact = false;
}

const Layout* FindLayout(unsigned bits, unsigned planes) {
    for (const Layout& layout : Layouts)
        if (layout.bits == bits && layout.planes == planes) return &layout;
    return nullptr;
}

// The most raster bytes the data can give: a byte pair at most a whole run, a raw byte itself.
uint64_t MostRasterBytes(unsigned encoding, uint64_t data) {
    if (encoding == Uncompressed) return data;
    return uint64_t(data / 2) * LongestRun + data % 2;
}

// Where a run-length raster of the given size ends, or nullptr when the data ends first.
const uint8_t* RasterEnd(const uint8_t* at, const uint8_t* end, uint64_t raster) {
    while (raster > 0 && at < end) {
        uint8_t byte = *at++;
        if (byte < RunMarker) {
            raster--;
            continue;
        }
        if (at == end) return nullptr;
        at++;
        raster -= std::min<uint64_t>(byte & 0x3F, raster);
    }
    return raster == 0 ? at : nullptr;
}

void SetPalette(PcxPicture& picture, PaletteKind kind, const uint8_t* triples) {
    picture.palette_kind = kind;
    std::memcpy(picture.palette, triples, picture.colours * 3);
}

void SetGreys(PcxPicture& picture) {
    picture.palette_kind = PaletteKind::Greys;
    for (unsigned index = 0; index < picture.colours; index++) {
        uint8_t level = uint8_t(index * 255 / (picture.colours - 1));
        std::memset(picture.palette[index], level, 3);
    }
}

// Paint programs of the CGA's time kept no triples for a 4-colour picture, only the background
// in byte 16's high nibble and the palette's choice in byte 19: every other byte of the first
// four triples is zero.
bool HoldsCgaChoice(const uint8_t* palette) {
    for (size_t at = 0; at < 12; at++)
        if (at != 0 && at != 3 && palette[at] != 0) return false;
    return true;
}

void SetCgaPalette(PcxPicture& picture, const uint8_t* palette) {
    uint8_t choice = palette[3];
    const uint8_t* colours = CgaPalettes[choice & CgaBurstOff ? 2 : choice & CgaPaletteOne ? 1 : 0];
    unsigned bright = choice & CgaBright ? CgaBrightStep : 0;
    picture.palette_kind = PaletteKind::CgaRule;
    std::memcpy(picture.palette[0], PcColours[palette[0] >> 4], 3);
    for (unsigned index = 1; index < 4; index++)
        std::memcpy(picture.palette[index], PcColours[colours[index - 1] + bright], 3);
}

// The 256-colour palette is the file's last 769 bytes when they begin with its marker; else it
// may follow the raster at once, which a window that ends before the raster does cannot tell yet.
// Without either, the indices are grey levels.
void ChooseVgaPalette(PcxPicture& picture, const PcxFileView& view) {
    if (view.size >= HeaderSize + PcxTailSize && *view.tail == VgaPaletteMarker) {
        picture.data_end = view.size - PcxTailSize;
        return SetPalette(picture, PaletteKind::Vga256, view.tail + 1);
    }
    if (view.head_size < view.size) {
        SetGreys(picture);  // until the raster's end is known
        picture.palette_after_raster = true;
        return;
    }
    const uint8_t* end = view.head + view.size;
    uint64_t raster = uint64_t(picture.bytes_per_line) * picture.height;
    const uint8_t* after = nullptr;
    if (picture.encoding == RunLength) after = RasterEnd(picture.next, end, raster);
    else if (raster <= view.size - HeaderSize) after = view.head + HeaderSize + raster;
    TakePaletteAfterRaster(picture, after, after ? size_t(end - after) : 0);
}

void ChoosePalette(PcxPicture& picture, const PcxFileView& view) {
    const uint8_t* header_palette = view.head + PaletteAt;
    picture.colours = picture.channels == 1 ? 1u << (picture.bits_per_pixel * picture.planes) : 0;
    if (picture.colours == 0) return;
    if (picture.colours == 256) return ChooseVgaPalette(picture, view);
    if (picture.colours == 2) {
        if (std::memcmp(header_palette, header_palette + 3, 3) != 0)
            return SetPalette(picture, PaletteKind::HeaderTriples, header_palette);
        return SetGreys(picture);  // black and white, 1 white
    }
    if (picture.bits_per_pixel == 2) {
        if (HoldsCgaChoice(header_palette)) return SetCgaPalette(picture, header_palette);
        return SetPalette(picture, PaletteKind::HeaderTriples, header_palette);
    }
    bool all_zero = std::count(header_palette, header_palette + HeaderPaletteSize, 0) == HeaderPaletteSize;
    if (view.head[VersionAt] == VersionWithoutPalette || all_zero)
        return SetPalette(picture, PaletteKind::PcDefaults, &PcColours[0][0]);
    SetPalette(picture, PaletteKind::HeaderTriples, header_palette);
}

// Why the header describes no picture that can be decoded, or "": `size` is the file's, as far as
// the header goes.
std::string RefuseHeader(const uint8_t* file, size_t size, const PcxPicture& picture) {
    std::string not_pcx = NotPcxHeader(file, size);
    if (!not_pcx.empty()) return not_pcx;
    if (picture.encoding != Uncompressed && picture.encoding != RunLength)
        return "unknown encoding " + std::to_string(picture.encoding);
    if (!FindLayout(picture.bits_per_pixel, picture.planes)) return picture.layout;
    int width = Extent(file, XMinAt, XMaxAt), height = Extent(file, YMinAt, YMaxAt);
    if (width < 1) return "width below 1";
    if (height < 1) return "height below 1";
    if (uint64_t(picture.bytes_per_line) * 8 < uint64_t(width) * picture.bits_per_pixel)
        return "BytesPerLine " + std::to_string(picture.bytes_per_line) + " too small for width " +
               std::to_string(width);
    return "";
}

// Fills count bytes of the scan line from the raster: a run that does not fit is kept for the
// next call. Gives the bytes filled, fewer only where the data ends. Up to RunSlack bytes past
// the count may be written.
size_t FillBytes(PcxPicture& picture, uint8_t* out, size_t count) {
    if (picture.encoding == Uncompressed) {
        size_t filled = std::min<size_t>(count, picture.raster_end - picture.next);
        std::memcpy(out, picture.next, filled);
        picture.next += filled;
        return filled;
    }
    size_t done = std::min(picture.run_left, count);
    std::memset(out, picture.run_value, done);
    picture.run_left -= done;
    const uint8_t* at = picture.next;
    const uint8_t* end = picture.raster_end;
    while (done < count && at < end) {
        uint8_t byte = *at++;
        if (byte < RunMarker) {
            out[done++] = byte;
            continue;
        }
        if (at == end) break;  // the data ends after a count byte
        size_t run = byte & 0x3F;
        size_t fit = std::min(run, count - done);
        std::memset(out + done, *at, RunSlack);
        done += fit;
        picture.run_left = run - fit;
        picture.run_value = *at++;
    }
    picture.next = at;
    return done;
}

// Where the window ends in the file: before the raster's data does only for a file read through one.
uint64_t WindowEnd(const PcxPicture& picture) { return picture.window_at + uint64_t(picture.raster_end - picture.window); }

// The data ended within a line; or the window did, a line's empty runs ("C0 xx", which give
// nothing) filling more than it holds.
void NoteLineCut(PcxPicture& picture) {
    std::string row = std::to_string(picture.rows_decoded + 1);
    if (WindowEnd(picture) < picture.data_end) return Note(picture, "row " + row + " too long to decode through a window", true);
    Note(picture, "data ends at row " + row + " of " + std::to_string(picture.height), true);
}

// Reads the next scan line plane by plane, noting a run carried from one plane, or line, into
// the next. False when the data ends before the line does.
bool ReadScanLine(PcxPicture& picture) {
    size_t bytes = picture.bytes_per_line;
    for (unsigned plane = 0; plane < picture.planes; plane++) {
        if (FillBytes(picture, picture.scan_line.data() + plane * bytes, bytes) < bytes) {
            NoteLineCut(picture);
            return false;
        }
        if (picture.run_left == 0) continue;
        bool last_plane = plane + 1 == picture.planes;
        if (!last_plane) Note(picture, "runs cross planes", false);
        else if (picture.rows_decoded + 1 < picture.height) Note(picture, "runs cross lines", false);
        else Note(picture, "a run goes past the last line", false);
    }
    return true;
}

// Palette indices from bit planes or packed pixels: plane p gives bits p * bits_per_pixel up.
void UnpackIndices(const PcxPicture& picture, uint8_t* pixels) {
    unsigned bits = picture.bits_per_pixel, mask = (1u << bits) - 1;
    for (unsigned x = 0; x < picture.width; x++) {
        unsigned bit = x * bits, shift = 8 - bits - bit % 8, index = 0;
        for (unsigned plane = 0; plane < picture.planes; plane++) {
            uint8_t byte = picture.scan_line[plane * picture.bytes_per_line + bit / 8];
            index |= ((byte >> shift) & mask) << (plane * bits);
        }
        pixels[x] = uint8_t(index);
    }
}

// One channel a plane: red, green, blue (and alpha) lines in turn, put side by side.
void InterleavePlanes(const PcxPicture& picture, uint8_t* pixels) {
    for (unsigned plane = 0; plane < picture.planes; plane++) {
        const uint8_t* line = picture.scan_line.data() + plane * picture.bytes_per_line;
        for (unsigned x = 0; x < picture.width; x++) pixels[x * picture.channels + plane] = line[x];
    }
}

}  // namespace

const char* PaletteKindName(PaletteKind kind) {
    switch (kind) {
    case PaletteKind::CgaRule: return "CGA rule";
    case PaletteKind::HeaderTriples: return "header triples";
    case PaletteKind::PcDefaults: return "PC defaults";
    case PaletteKind::Vga256: return "256-colour palette";
    case PaletteKind::Greys: return "greys";
    case PaletteKind::None: return "none";
    }
    return "none";
}

std::string NotPcxHeader(const uint8_t* bytes, size_t size) {
    if (size == 0) return "not a PCX picture (empty file)";
    if (bytes[ManufacturerAt] != PcxManufacturer)
        return "not a PCX picture (first byte " + std::to_string(bytes[ManufacturerAt]) + ")";
    if (size < HeaderSize) return "not a PCX picture (shorter than its 128-byte header)";
    return "";
}

uint64_t PcxBytesUsable(const uint8_t* header) {
    int height = std::max(0, Extent(header, YMinAt, YMaxAt));
    uint64_t raster = uint64_t(Word(header, BytesPerLineAt)) * header[PlanesAt] * unsigned(height);
    return HeaderSize + 2 * raster + 1 + VgaPaletteSize;
}

std::string OpenPcxWindow(const PcxFileView& view, PcxPicture& picture) {
    picture = PcxPicture{};
    const uint8_t* file = view.head;
    if (view.size >= HeaderSize) {
        picture.encoding = file[EncodingAt];
        picture.bits_per_pixel = file[BitsPerPixelAt];
        picture.planes = file[PlanesAt];
        picture.bytes_per_line = Word(file, BytesPerLineAt);
        picture.layout = LayoutText(picture.bits_per_pixel, picture.planes);
    }
    std::string refused = RefuseHeader(file, size_t(std::min<uint64_t>(view.size, HeaderSize)), picture);
    if (!refused.empty()) return refused;
    picture.width = unsigned(Extent(file, XMinAt, XMaxAt));
    picture.height = unsigned(Extent(file, YMinAt, YMaxAt));
    picture.channels = FindLayout(picture.bits_per_pixel, picture.planes)->channels;
    picture.window = file;
    picture.next = file + HeaderSize;
    picture.data_end = view.size;
    ChoosePalette(picture, view);
    picture.raster_end = file + std::min<uint64_t>(view.head_size, picture.data_end);
    uint64_t raster = uint64_t(picture.bytes_per_line) * picture.planes * picture.height;
    if (raster > MostRasterBytes(picture.encoding, picture.data_end - HeaderSize))
        return "the data cannot hold " + std::to_string(picture.width) + "x" +
               std::to_string(picture.height) + " pixels";
    picture.scan_line.resize(size_t(picture.bytes_per_line) * picture.planes + RunSlack);
    return "";
}

std::string OpenPcxPicture(const uint8_t* file, size_t size, PcxPicture& picture) {
    size_t tail = std::min(size, PcxTailSize);
    return OpenPcxWindow({file, size, size, file + size - tail}, picture);
}

uint64_t PcxNextOffset(const PcxPicture& picture) { return picture.window_at + uint64_t(picture.next - picture.window); }

// A raster byte takes two bytes of data at most (a run of one); only empty runs take more.
bool PcxWindowShort(const PcxPicture& picture) {
    uint64_t row_most = 2 * uint64_t(picture.bytes_per_line) * picture.planes;
    return WindowEnd(picture) < picture.data_end && uint64_t(picture.raster_end - picture.next) < row_most;
}

void MovePcxWindow(PcxPicture& picture, const uint8_t* window, size_t count, uint64_t at) {
    uint64_t next_at = PcxNextOffset(picture);
    picture.window = window;
    picture.window_at = at;
    picture.next = window + (next_at - at);
    picture.raster_end = window + std::min<uint64_t>(count, picture.data_end - at);
}

void TakePaletteAfterRaster(PcxPicture& picture, const uint8_t* bytes, size_t count) {
    picture.palette_after_raster = false;
    if (bytes && count > VgaPaletteSize && *bytes == VgaPaletteMarker)
        return SetPalette(picture, PaletteKind::Vga256, bytes + 1);
    SetGreys(picture);
    Note(picture, "no 256-colour palette", false);
}

bool SkipPcxRow(PcxPicture& picture) {
    if (picture.rows_decoded == picture.height || !picture.intact) return false;
    if (!ReadScanLine(picture)) return false;
    picture.rows_decoded++;
    return true;
}

bool DecodePcxRow(PcxPicture& picture, uint8_t* pixels) {
    if (!SkipPcxRow(picture)) return false;
    if (picture.channels > 1) InterleavePlanes(picture, pixels);
    else if (picture.bits_per_pixel == 8) std::memcpy(pixels, picture.scan_line.data(), picture.width);
    else UnpackIndices(picture, pixels);
    return true;
}

bool NextPcxRow(PcxPicture& picture, uint8_t* pixels) {
    if (picture.rows_out == picture.height) return false;
    picture.rows_out++;
    if (!DecodePcxRow(picture, pixels)) std::memset(pixels, 0, size_t(picture.width) * picture.channels);
    return true;
}

void RowToRgb(const PcxPicture& picture, const uint8_t* pixels, uint8_t* rgb) {
    for (unsigned x = 0; x < picture.width; x++, rgb += 3) {
        const uint8_t* colour = picture.channels == 1 ? picture.palette[pixels[x]]
                                                      : pixels + x * picture.channels;
        std::memcpy(rgb, colour, 3);
    }
}
