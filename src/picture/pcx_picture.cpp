#include "picture/pcx_picture.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include "picture/pc_colours.h"
#include "picture/pcx_header.h"

namespace {

constexpr size_t HeaderSize = sizeof(PcxHeader);
constexpr size_t HeaderPaletteSize = sizeof(PcxHeader::palette);  // sixteen RGB triples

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
// The newest version: it added the 256-colour palette, and no longer kept the CGA's settings
// where the older ones did.
constexpr uint8_t NewestVersion = 5;

// The layouts there are: bits of a pixel in one plane, planes, bytes of a decoded pixel, and
// whether the format's description lists the layout (the others are other writers' own, which
// readers take all the same).
struct Layout {
    unsigned bits, planes, channels;
    bool listed;
};
const Layout Layouts[] = {
    {1, 1, 1, true}, {1, 2, 1, false}, {1, 3, 1, true}, {1, 4, 1, true},  // bit planes: monochrome, CGA, EGA, VGA
    {2, 1, 1, true}, {4, 1, 1, false},                                    // packed pixels, four and two a byte
    {8, 1, 1, true},                                                      // 256 colours
    {8, 3, 3, true}, {8, 4, 4, false},                                    // RGB, RGBA: one plane a channel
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

void Note(PcxPicture& picture, FindingCode code, const std::string& text) {
    for (const PcxFinding& finding : picture.findings)
        if (finding.text == text) return;
    picture.findings.push_back(MakeFinding(code, text));
    if (picture.findings.back().damage) picture.intact = false;
}

// A picture refused: its reason its one finding, and the reason given back.
std::string Refuse(PcxPicture& picture, const PcxFinding& reason) {
    picture.findings = {reason};
    picture.intact = false;
    return reason.text;
}

const Layout* FindLayout(unsigned bits, unsigned planes) {
    for (const Layout& layout : Layouts)
        if (layout.bits == bits && layout.planes == planes) return &layout;
    return nullptr;
}

// The most raster bytes any data of this size can give, run-length encoded: a byte pair at most a
// whole run, a raw byte itself. An uncompressed raster is held to the same bound, so that a header
// asking for more is refused whatever its encoding byte, and a cut picture of either encoding is
// damaged with the rows it holds.
uint64_t MostRasterBytes(uint64_t data) { return uint64_t(data / 2) * LongestRun + data % 2; }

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

// The header's colour register, and the bytes that choose a CGA palette: see the rules at
// PaletteKind.
constexpr size_t CgaRegisterAt = 0, CgaChoiceAt = 3, CgaGreenAt = 4, CgaBlueAt = 5;
constexpr size_t CgaSettingsSize = 12;  // the first four triples
constexpr uint8_t CgaBrightAbove = 200;

// Colour 0 the register's colour, 1..3 the CGA palette, dim or bright.
void SetCgaColours(PcxPicture& picture, PaletteKind kind, unsigned background, unsigned palette, bool bright) {
    picture.palette_kind = kind;
    std::memcpy(picture.palette[0], PcColours[background], 3);
    for (unsigned index = 1; index < 4; index++) {
        unsigned colour = CgaPalettes[palette][index - 1] + (bright ? CgaBrightStep : 0);
        std::memcpy(picture.palette[index], PcColours[colour], 3);
    }
}

unsigned CgaRegister(const PcxHeader& header) { return header.palette[CgaRegisterAt] >> 4; }

// The settings alone, as the older writers kept them: every other byte of the first four
// triples zero.
bool HoldsCgaChoice(const PcxHeader& header) {
    for (size_t at = 0; at < CgaSettingsSize; at++)
        if (at != CgaRegisterAt && at != CgaChoiceAt && header.palette[at] != 0) return false;
    return true;
}

void ChooseFourColours(PcxPicture& picture, const PcxHeader& header, ModeGuess screen) {
    if (header.version == NewestVersion && screen == CgaLowMode) {
        uint8_t green = header.palette[CgaGreenAt], blue = header.palette[CgaBlueAt];
        bool bright = green > CgaBrightAbove || blue > CgaBrightAbove;
        return SetCgaColours(picture, PaletteKind::CgaEntryOne, CgaRegister(header), green > blue ? 0 : 1, bright);
    }
    if (!HoldsCgaChoice(header)) return SetPalette(picture, PaletteKind::HeaderTriples, header.palette);
    uint8_t choice = header.palette[CgaChoiceAt];
    unsigned palette = choice & CgaBurstOff ? 2 : choice & CgaPaletteOne ? 1 : 0;
    SetCgaColours(picture, PaletteKind::CgaChoice, CgaRegister(header), palette, choice & CgaBright);
}

void ChooseTwoColours(PcxPicture& picture, const PcxHeader& header, ModeGuess screen) {
    if (header.version == NewestVersion && screen == CgaHighMode && CgaRegister(header) != 0) {
        const uint8_t* foreground = PcColours[CgaRegister(header)];
        const uint8_t colours[2][3] = {{0, 0, 0}, {foreground[0], foreground[1], foreground[2]}};
        return SetPalette(picture, PaletteKind::CgaForeground, &colours[0][0]);
    }
    if (std::memcmp(header.palette, header.palette + 3, 3) != 0)
        return SetPalette(picture, PaletteKind::HeaderTriples, header.palette);
    SetGreys(picture);  // black and white, 1 white
}

// The 256-colour palette is the file's last 769 bytes when they begin with its marker; else it
// may follow the raster at once, which a window that ends before the raster does cannot tell yet.
// Without either, the indices are grey levels; a picture made on the 256-colour screen by the
// version that keeps the palette has lost its colours.
void ChooseVgaPalette(PcxPicture& picture, const PcxHeader& header, ModeGuess screen, const PcxFileView& view) {
    if (view.size >= HeaderSize + PcxTailSize && *view.tail == VgaPaletteMarker) {
        picture.data_end = view.size - PcxTailSize;
        return SetPalette(picture, PaletteKind::Vga256, view.tail + 1);
    }
    picture.palette_kept = header.version == NewestVersion && screen == VgaLowMode;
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
    TakePaletteAfterRaster(picture, after, after ? size_t(end - after) : 0, after ? uint64_t(after - view.head) : 0);
}

// The header's triples give the picture no colour: it has direct colour or 256 colours, or it is
// of the version that kept no palette and of a layout that takes the PC's colours (every one but
// the 1- and 2-bit layouts, which the CGA's rules and the triples colour).
bool TriplesUnused(const PcxHeader& header, const PcxPicture& picture) {
    if (picture.colours == 0 || picture.colours == 256) return true;
    return header.version == VersionWithoutPalette && picture.colours != 2 && picture.bits_per_pixel != 2;
}

void ChoosePalette(PcxPicture& picture, const PcxHeader& header, const PcxFileView& view) {
    if (picture.colours == 0) return;
    ModeGuess screen = PicturePixelShape(header).screen;
    if (picture.colours == 256) return ChooseVgaPalette(picture, header, screen, view);
    if (picture.colours == 2) return ChooseTwoColours(picture, header, screen);
    if (picture.bits_per_pixel == 2) return ChooseFourColours(picture, header, screen);
    const uint8_t* triples = header.palette;
    bool all_zero = std::count(triples, triples + HeaderPaletteSize, 0) == HeaderPaletteSize;
    if (TriplesUnused(header, picture) || all_zero) return SetPalette(picture, PaletteKind::PcDefaults, &PcColours[0][0]);
    SetPalette(picture, PaletteKind::HeaderTriples, triples);
}

// The kinds of colours a user can choose, by name: the CGA's palettes (with a background), the
// PC's sixteen, black and white, the header's triples. A CGA palette is numbered as in
// CgaPalettes.
struct OverrideKind {
    PaletteChoice choice;
    std::string_view name;
    int cga_palette;  // -1 for the kinds that are no CGA palette
    bool bright;
    unsigned fewest_colours, most_colours;  // of the pictures it fits
    std::string_view fits;                  // those pictures, in words
};
const OverrideKind OverrideKinds[] = {
    {PaletteChoice::Cga0, "cga0", 0, false, 4, 4, "2-bit pictures"},
    {PaletteChoice::Cga0Bright, "cga0-bright", 0, true, 4, 4, "2-bit pictures"},
    {PaletteChoice::Cga1, "cga1", 1, false, 4, 4, "2-bit pictures"},
    {PaletteChoice::Cga1Bright, "cga1-bright", 1, true, 4, 4, "2-bit pictures"},
    {PaletteChoice::CgaMode5, "cga-mode5", 2, false, 4, 4, "2-bit pictures"},
    {PaletteChoice::Ega, "ega", -1, false, 2, 16, "pictures of up to 16 colours"},
    {PaletteChoice::Mono, "mono", -1, false, 2, 2, "1-bit pictures"},
    {PaletteChoice::Header, "header", -1, false, 2, 16, "pictures of up to 16 colours"},
};
constexpr size_t PcColourCount = std::size(PcColours);
const uint8_t MonoColours[2][3] = {{0, 0, 0}, {255, 255, 255}};

const OverrideKind* FindOverrideKind(std::string_view name) {
    for (const OverrideKind& kind : OverrideKinds)
        if (kind.name == name) return &kind;
    return nullptr;
}

const OverrideKind& OverrideKindOf(PaletteChoice choice) {
    for (const OverrideKind& kind : OverrideKinds)
        if (kind.choice == choice) return kind;
    return OverrideKinds[0];  // not reached: every choice but File is in the table
}

// "cga0, cga0-bright, ...; a CGA kind with :N for its background 0..15".
std::string OverrideKindList() {
    std::string list;
    for (const OverrideKind& kind : OverrideKinds) list += (list.empty() ? "" : ", ") + std::string(kind.name);
    return list + "; a CGA kind with :N for its background 0..15";
}

void SetOverride(PcxPicture& picture, const PcxHeader& header, const PaletteOverride& override) {
    const OverrideKind& kind = OverrideKindOf(override.choice);
    if (kind.cga_palette >= 0)
        SetCgaColours(picture, PaletteKind::Overridden, override.background, unsigned(kind.cga_palette), kind.bright);
    if (override.choice == PaletteChoice::Ega) SetPalette(picture, PaletteKind::Overridden, &PcColours[0][0]);
    if (override.choice == PaletteChoice::Mono) SetPalette(picture, PaletteKind::Overridden, &MonoColours[0][0]);
    if (override.choice == PaletteChoice::Header) SetPalette(picture, PaletteKind::Overridden, header.palette);
}

// Why the header describes no picture that can be decoded; its text "" when it does.
PcxFinding RefuseHeader(const PcxHeader& header, const PcxPicture& picture) {
    if (picture.encoding != Uncompressed && picture.encoding != RunLength)
        return MakeFinding(FindingCode::UnknownEncoding, "unknown encoding " + std::to_string(picture.encoding));
    if (!FindLayout(picture.bits_per_pixel, picture.planes)) return MakeFinding(FindingCode::UnknownLayout, picture.layout);
    int width = PictureWidth(header), height = PictureHeight(header);
    if (width < 1) return MakeFinding(FindingCode::NoWidth, "width below 1");
    if (height < 1) return MakeFinding(FindingCode::NoHeight, "height below 1");
    if (uint64_t(picture.bytes_per_line) * 8 < uint64_t(width) * picture.bits_per_pixel)
        return MakeFinding(FindingCode::BytesPerLineShort, "BytesPerLine " + std::to_string(picture.bytes_per_line) +
                                                               " too small for width " + std::to_string(width));
    return MakeFinding(FindingCode::UnknownLayout, "");
}

// The bytes after the header that the format leaves reserved, to be zero: byte 64, and the filler
// that ends the header (bytes 74 to 127; 68 to 73 hold the palette's kind and the screen's size).
constexpr size_t ReservedAt = offsetof(PcxHeader, pmode), FillerAt = 74;

// The rules of the format's description that a header decoded all the same breaks.
void NoteHeaderRules(PcxPicture& picture, const PcxHeader& header) {
    if (PcxPuid(header.version).empty())
        Note(picture, FindingCode::UnknownVersion,
             "version " + std::to_string(header.version) + " is none of the format's (0, 2, 3, 4, 5)");
    if (picture.encoding == Uncompressed)
        Note(picture, FindingCode::Uncompressed, "encoding 0: the raster is not run-length encoded");
    if (!FindLayout(picture.bits_per_pixel, picture.planes)->listed)
        Note(picture, FindingCode::UnlistedLayout, picture.layout + " is not a layout the format lists");
    std::string bytes_per_line = "BytesPerLine " + std::to_string(picture.bytes_per_line);
    uint64_t fewest = (uint64_t(picture.width) * picture.bits_per_pixel + 15) / 16 * 2;  // whole bytes, made even
    if (picture.bytes_per_line % 2 != 0) Note(picture, FindingCode::OddBytesPerLine, bytes_per_line + " is odd");
    if (picture.bytes_per_line > fewest)
        Note(picture, FindingCode::BytesPerLinePadding, bytes_per_line + " where " + std::to_string(fewest) + " hold the width");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&header);
    if (bytes[ReservedAt] != 0)
        Note(picture, FindingCode::ReservedByteSet,
             "reserved byte " + std::to_string(ReservedAt) + " is " + std::to_string(bytes[ReservedAt]));
    const uint8_t* set = std::find_if(bytes + FillerAt, bytes + HeaderSize, [](uint8_t byte) { return byte != 0; });
    if (set != bytes + HeaderSize)  // the first byte set says it
        Note(picture, FindingCode::FillerSet, "filler byte " + std::to_string(set - bytes) + " is " + std::to_string(*set));
    const uint8_t* triples = header.palette;
    if (TriplesUnused(header, picture) && std::count(triples, triples + HeaderPaletteSize, 0) != HeaderPaletteSize)
        Note(picture, FindingCode::HeaderPaletteUnused, "the header's 16 colours are not used");
}

// Where the window ends in the file: before the raster's data does only for a file read through one.
uint64_t WindowEnd(const PcxPicture& picture) { return picture.window_at + uint64_t(picture.raster_end - picture.window); }

// The data ended within a line; or the window did, a line's empty runs ("C0 xx", which give
// nothing) filling more than it holds.
void NoteLineCut(PcxPicture& picture) {
    picture.data_ended = true;
    std::string row = std::to_string(picture.rows_decoded + 1);
    if (WindowEnd(picture) < picture.data_end)
        return Note(picture, FindingCode::RowBeyondWindow, "row " + row + " too long to decode through a window");
    Note(picture, FindingCode::Truncated, "data ends at row " + row + " of " + std::to_string(picture.height));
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
        if (!last_plane) Note(picture, FindingCode::RunCrossesPlane, "runs cross planes");
        else if (picture.rows_decoded + 1 < picture.height) Note(picture, FindingCode::RunCrossesLine, "runs cross lines");
        else Note(picture, FindingCode::RunPastRaster, "a run goes past the last line");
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

// Once the last row is out: what follows the raster, where only the 256-colour palette belongs
// (the raster of a picture that has one ends where the palette begins).
void NoteAfterRaster(PcxPicture& picture) {
    uint64_t after = picture.data_end - PcxNextOffset(picture);
    if (after == 0) return;
    bool palette = after == PcxTailSize && picture.next < picture.raster_end && *picture.next == VgaPaletteMarker;
    if (!palette || picture.colours == 256) return Note(picture, FindingCode::DataAfterRaster, "data follows the raster");
    std::string colours = picture.colours > 0 ? std::to_string(picture.colours) + " colours" : "direct colour";
    Note(picture, FindingCode::PaletteMisplaced, "a 256-colour palette after a picture of " + colours);
}

}  // namespace

const char* PaletteKindName(PaletteKind kind) {
    switch (kind) {
    case PaletteKind::CgaEntryOne: return "CGA bytes 20 and 21";
    case PaletteKind::CgaChoice: return "CGA byte 19";
    case PaletteKind::CgaForeground: return "CGA foreground";
    case PaletteKind::HeaderTriples: return "header triples";
    case PaletteKind::PcDefaults: return "PC defaults";
    case PaletteKind::Vga256: return "256-colour palette";
    case PaletteKind::Greys: return "greys";
    case PaletteKind::None: return "none";
    case PaletteKind::Overridden: return "overridden";
    }
    return "none";
}

PcxFinding NotPcxFinding(const uint8_t* bytes, size_t size) {
    if (size == 0) return MakeFinding(FindingCode::EmptyFile, "not a PCX picture (empty file)");
    uint8_t maker = bytes[offsetof(PcxHeader, manufacturer)];
    if (maker != PcxManufacturer)
        return MakeFinding(FindingCode::NotPcx, "not a PCX picture (first byte " + std::to_string(maker) + ")");
    if (size < HeaderSize) return MakeFinding(FindingCode::HeaderCut, "not a PCX picture (shorter than its 128-byte header)");
    return MakeFinding(FindingCode::NotPcx, "");
}

std::string NotPcxHeader(const uint8_t* bytes, size_t size) { return NotPcxFinding(bytes, size).text; }

uint64_t PcxBytesUsable(const uint8_t* bytes) {
    PcxHeader header;
    std::memcpy(&header, bytes, HeaderSize);
    uint64_t raster = uint64_t(header.bytes_per_line) * header.planes * unsigned(std::max(0, PictureHeight(header)));
    return HeaderSize + 2 * raster + 1 + VgaPaletteSize;
}

std::string ParsePaletteOverride(std::string_view text, PaletteOverride& override) {
    size_t colon = text.find(':');
    std::string_view name = text.substr(0, colon);
    const OverrideKind* kind = FindOverrideKind(name);
    if (!kind) return "unknown palette kind '" + std::string(name) + "' (" + OverrideKindList() + ")";
    if (colon == std::string_view::npos) {
        override = {kind->choice, 0};
        return "";
    }
    if (kind->cga_palette < 0) return std::string(name) + " takes no background";
    std::string_view number = text.substr(colon + 1);
    bool digits = !number.empty() && number.size() <= 2 &&
                  number.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits || std::stoi(std::string(number)) >= int(PcColourCount))
        return "the background of " + std::string(name) + " is 0..15, not '" + std::string(number) + "'";
    override = {kind->choice, uint8_t(std::stoi(std::string(number)))};
    return "";
}

std::string PaletteOverrideMisfit(const PaletteOverride& override, unsigned bits_per_pixel, unsigned planes) {
    if (override.choice == PaletteChoice::File) return "";
    const OverrideKind& kind = OverrideKindOf(override.choice);
    const Layout* layout = FindLayout(bits_per_pixel, planes);
    unsigned colours = layout && layout->channels == 1 ? 1u << (bits_per_pixel * planes) : 0;
    if (colours >= kind.fewest_colours && colours <= kind.most_colours) return "";
    return std::string(kind.name) + " is for " + std::string(kind.fits) + ", not " + LayoutText(bits_per_pixel, planes);
}

std::string OpenPcxWindow(const PcxFileView& view, PcxPicture& picture, const PaletteOverride& override) {
    picture = PcxPicture{};
    PcxHeader header{};
    const uint8_t* file = view.head;
    if (view.size >= HeaderSize) {
        std::memcpy(&header, file, HeaderSize);
        picture.encoding = header.encode_mode;
        picture.bits_per_pixel = header.bits_per_pixel;
        picture.planes = header.planes;
        picture.bytes_per_line = header.bytes_per_line;
        picture.layout = LayoutText(picture.bits_per_pixel, picture.planes);
    }
    PcxFinding refused = NotPcxFinding(file, size_t(std::min<uint64_t>(view.size, HeaderSize)));
    if (refused.text.empty()) refused = RefuseHeader(header, picture);
    if (!refused.text.empty()) return Refuse(picture, refused);
    picture.width = unsigned(PictureWidth(header));
    picture.height = unsigned(PictureHeight(header));
    picture.channels = FindLayout(picture.bits_per_pixel, picture.planes)->channels;
    picture.window = file;
    picture.next = file + HeaderSize;
    picture.data_end = view.size;
    std::string misfit = PaletteOverrideMisfit(override, picture.bits_per_pixel, picture.planes);
    if (!misfit.empty()) return Refuse(picture, MakeFinding(FindingCode::PaletteKindMisfit, misfit));
    picture.colours = picture.channels == 1 ? 1u << (picture.bits_per_pixel * picture.planes) : 0;
    NoteHeaderRules(picture, header);  // before the palette's, which a window may find only later
    ChoosePalette(picture, header, view);
    picture.raster_end = file + std::min<uint64_t>(view.head_size, picture.data_end);
    if (override.choice != PaletteChoice::File) SetOverride(picture, header, override);
    uint64_t raster = uint64_t(picture.bytes_per_line) * picture.planes * picture.height;
    if (raster > MostRasterBytes(picture.data_end - HeaderSize))
        return Refuse(picture, MakeFinding(FindingCode::DataCannotHold, "the data cannot hold " + std::to_string(picture.width) +
                                                                            "x" + std::to_string(picture.height) + " pixels"));
    picture.scan_line.resize(size_t(picture.bytes_per_line) * picture.planes + RunSlack);
    return "";
}

std::string OpenPcxPicture(const uint8_t* file, size_t size, PcxPicture& picture, const PaletteOverride& override) {
    size_t tail = std::min(size, PcxTailSize);
    return OpenPcxWindow({file, size, size, file + size - tail}, picture, override);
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

void TakePaletteAfterRaster(PcxPicture& picture, const uint8_t* bytes, size_t count, uint64_t at) {
    picture.palette_after_raster = false;
    bool marked = bytes && count > 0 && *bytes == VgaPaletteMarker;
    if (marked) picture.data_end = at;  // what follows is the palette's, whole or not
    if (marked && count > VgaPaletteSize) {
        SetPalette(picture, PaletteKind::Vga256, bytes + 1);
        if (count > PcxTailSize) Note(picture, FindingCode::DataAfterPalette, "data follows the 256-colour palette");
        return;
    }
    SetGreys(picture);
    if (marked) return Note(picture, FindingCode::PaletteCut, "the 256-colour palette is cut short");
    if (picture.palette_kept) return Note(picture, FindingCode::PaletteMissing, "the 256-colour palette is missing");
    Note(picture, FindingCode::GreysWithoutPalette, "no 256-colour palette");
}

bool SkipPcxRow(PcxPicture& picture) {
    if (picture.rows_decoded == picture.height || picture.data_ended) return false;
    if (!ReadScanLine(picture)) return false;
    picture.rows_decoded++;
    if (picture.rows_decoded == picture.height) NoteAfterRaster(picture);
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
