// The PCX decoder on a corpus the tests' own generator makes: every layout and palette rule,
// odd lines, runs and damage, decoded pixel for pixel into the generator's source picture and,
// where an independent reader is right about the case, into what that reader makes of the file.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "picture/pcx_generator.h"
#include "picture/pcx_picture.h"
#include "picture/pcx_window.h"
#include "support/pictures.h"
#include "support/programs.h"
#include "support/scratch.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

// Who else decodes a case right, and so also decides its pixels.
enum class Oracle {
    Generator,    // no tool is right here: the source picture alone
    Pcxtoppm,     // netpbm
    ImageMagick,  // /usr/bin/convert
    Pillow,       // /usr/bin/python3's PIL
};

std::vector<uint8_t> WithPalette(std::vector<uint8_t> after, std::vector<uint8_t> more = {}) {
    after.insert(after.end(), more.begin(), more.end());
    return after;
}

struct DecodeCase {
    const char* name;
    Oracle oracle;
    SourcePicture source;
    PcxOptions options;
    PaletteKind kind;
    unsigned colours;
    std::vector<Rgb> palette;           // the first colours expected; empty: not checked here
    std::vector<PcxFinding> findings;
};

const Rgb Black{0, 0, 0}, Blue{0, 0, 170}, Green{0, 170, 0}, Cyan{0, 170, 170}, Red{170, 0, 0},
    Magenta{170, 0, 170}, Brown{170, 85, 0}, LightGrey{170, 170, 170}, LightBlue{85, 85, 255}, LightGreen{85, 255, 85},
    LightCyan{85, 255, 255}, LightRed{255, 85, 85}, LightMagenta{255, 85, 255},
    Yellow{255, 255, 85}, White{255, 255, 255};

const std::vector<PcxFinding> NoFindings;

PcxFinding Found(FindingCode code, std::string text) { return MakeFinding(code, std::move(text)); }

}  // namespace

void PrintTo(const PcxFinding& finding, std::ostream* out) {
    *out << RuleOf(finding.code).name << " \"" << finding.text << '"' << (finding.damage ? " (damage)" : "");
}

namespace {

DecodeCase DecodeCases[] = {
    // The layouts, runs kept within each plane of each line.
    {"OneBitTriples", Oracle::Pcxtoppm, MakeSource(37, 5, 1, 1), WithTriples(), PaletteKind::HeaderTriples, 2,
     {{0, 255, 40}, {17, 242, 51}}, NoFindings},
    // both header colours alike: black and white, 1 white
    {"OneBitBlackWhite", Oracle::Pcxtoppm, MakeSource(20, 4, 1, 1), {}, PaletteKind::Greys, 2, {Black, White}, NoFindings},
    {"TwoPlanes", Oracle::Pcxtoppm, MakeSource(19, 4, 1, 2), WithTriples(), PaletteKind::HeaderTriples, 4, {}, {Found(FindingCode::UnlistedLayout, "1 bit x 2 planes is not a layout the format lists")}},
    {"ThreePlanes", Oracle::Pcxtoppm, MakeSource(21, 4, 1, 3), WithTriples(), PaletteKind::HeaderTriples, 8, {}, NoFindings},
    // 13 pixels: the last byte of each plane holds three pixels and five padding bits
    {"FourPlanesOddWidth", Oracle::Pcxtoppm, MakeSource(13, 6, 1, 4), WithTriples(), PaletteKind::HeaderTriples, 16, {}, NoFindings},
    {"TwoBitTriples", Oracle::Pcxtoppm, MakeSource(23, 5, 2, 1), WithTriples(), PaletteKind::HeaderTriples, 4, {}, NoFindings},
    {"FourBitTriples", Oracle::Pcxtoppm, MakeSource(25, 5, 4, 1), WithTriples(), PaletteKind::HeaderTriples, 16, {}, {Found(FindingCode::UnlistedLayout, "4 bits x 1 plane is not a layout the format lists")}},
    {"EightBitPaletteAtEnd", Oracle::Pcxtoppm, MakeSource(31, 7, 8, 1), {.after_raster = VgaPalette()},
     PaletteKind::Vga256, 256, {{0, 255, 0}, {1, 254, 7}}, NoFindings},
    {"Rgb", Oracle::Pcxtoppm, MakeSource(30, 6, 8, 3), {}, PaletteKind::None, 0, {}, NoFindings},
    {"RgbaRaw", Oracle::ImageMagick, MakeSource(17, 5, 8, 4), {.encoding = 0}, PaletteKind::None, 0, {}, {Found(FindingCode::Uncompressed, "encoding 0: the raster is not run-length encoded"), Found(FindingCode::UnlistedLayout, "8 bits x 4 planes is not a layout the format lists")}},
    {"RgbaRle", Oracle::ImageMagick, MakeSource(18, 5, 8, 4), {}, PaletteKind::None, 0, {}, {Found(FindingCode::UnlistedLayout, "8 bits x 4 planes is not a layout the format lists")}},
    {"RgbRaw", Oracle::ImageMagick, MakeSource(33, 3, 8, 3), {.encoding = 0}, PaletteKind::None, 0, {}, {Found(FindingCode::Uncompressed, "encoding 0: the raster is not run-length encoded")}},
    // Lines: odd, even and padded BytesPerLine, 32768 (which a signed reading makes negative).
    {"OddBytesPerLine", Oracle::Pcxtoppm, MakeSource(5, 4, 8, 1, 5), {.after_raster = VgaPalette()},
     PaletteKind::Vga256, 256, {}, {Found(FindingCode::OddBytesPerLine, "BytesPerLine 5 is odd")}},
    {"EvenBytesPerLine", Oracle::Pcxtoppm, MakeSource(6, 4, 8, 1, 6), {.after_raster = VgaPalette()},
     PaletteKind::Vga256, 256, {}, NoFindings},
    {"PaddedBytesPerLine", Oracle::Pcxtoppm, MakeSource(6, 4, 8, 3, 11), {}, PaletteKind::None, 0, {}, {Found(FindingCode::OddBytesPerLine, "BytesPerLine 11 is odd"), Found(FindingCode::BytesPerLinePadding, "BytesPerLine 11 where 6 hold the width")}},
    {"PaddedPlanarLine", Oracle::Pcxtoppm, MakeSource(9, 4, 1, 4, 6), WithTriples(), PaletteKind::HeaderTriples, 16, {}, {Found(FindingCode::BytesPerLinePadding, "BytesPerLine 6 where 2 hold the width")}},
    {"BytesPerLine32768", Oracle::Generator, MakeSource(4, 2, 8, 1, 32768), {.after_raster = VgaPalette()},
     PaletteKind::Vga256, 256, {}, {Found(FindingCode::BytesPerLinePadding, "BytesPerLine 32768 where 4 hold the width")}},
    {"NegativeXMin", Oracle::Generator, MakeSource(7, 3, 8, 3), {.x_min = -3, .y_min = -1}, PaletteKind::None, 0, {}, NoFindings},
    // Runs: across planes and lines in one stream, empty runs, a last run past the raster.
    {"RunsCrossPlanes", Oracle::Generator, SolidSource(16, 3, 1, 4, 15), {.runs = RunStyle::OneStream},
     PaletteKind::PcDefaults, 16, {},
     {Found(FindingCode::RunCrossesPlane, "runs cross planes"), Found(FindingCode::RunCrossesLine, "runs cross lines")}},
    {"RunsCrossLines", Oracle::Generator, SolidSource(40, 9, 8, 1, 7), {.runs = RunStyle::OneStream, .after_raster = VgaPalette()},
     PaletteKind::Vga256, 256, {}, {Found(FindingCode::RunCrossesLine, "runs cross lines")}},
    {"EmptyRuns", Oracle::Generator, MakeSource(12, 4, 4, 1), WithTriples({.empty_runs = true}),
     PaletteKind::HeaderTriples, 16, {}, {Found(FindingCode::UnlistedLayout, "4 bits x 1 plane is not a layout the format lists")}},
    {"RunPastRaster", Oracle::Generator, MakeSource(10, 3, 8, 3), {.overlong_last_run = true},
     PaletteKind::None, 0, {}, {Found(FindingCode::RunPastRaster, "a run goes past the last line")}},
    // the run is cut where the raster ends, so the 256-colour palette is found right after it
    {"RunPastRasterBeforePalette", Oracle::Generator, MakeSource(10, 3, 8, 1),
     {.overlong_last_run = true, .after_raster = WithPalette(VgaPalette(), Junk(40))},
     PaletteKind::Vga256, 256, {{0, 255, 0}}, {Found(FindingCode::DataAfterPalette, "data follows the 256-colour palette"), Found(FindingCode::RunPastRaster, "a run goes past the last line")}},
    // two bytes of data at most two runs: a raster of 63 + 1 bytes in three is as full as data gets
    {"RasterAsLongAsItsDataCanHold", Oracle::Generator, SolidSource(128, 1, 4, 1, 9), {},
     PaletteKind::PcDefaults, 16, {}, {Found(FindingCode::UnlistedLayout, "4 bits x 1 plane is not a layout the format lists")}},
    // The CGA's settings, as the older writers kept them: background from byte 16's high nibble,
    // byte 19 chooses the palette.
    {"CgaPaletteZero", Oracle::Generator, MakeSource(14, 3, 2, 1), CgaChoice(1, 0x00), PaletteKind::CgaChoice, 4,
     {Blue, Green, Red, Brown}, NoFindings},
    {"CgaPaletteZeroBright", Oracle::Generator, MakeSource(14, 3, 2, 1), CgaChoice(0, 0x20), PaletteKind::CgaChoice, 4,
     {Black, LightGreen, LightRed, Yellow}, NoFindings},
    {"CgaPaletteOne", Oracle::Generator, MakeSource(14, 3, 2, 1), CgaChoice(6, 0x40), PaletteKind::CgaChoice, 4,
     {Brown, Cyan, Magenta, LightGrey}, NoFindings},
    {"CgaPaletteOneBright", Oracle::Generator, MakeSource(14, 3, 2, 1), CgaChoice(15, 0x60), PaletteKind::CgaChoice, 4,
     {White, LightCyan, LightMagenta, White}, NoFindings},
    {"CgaNoColourBurst", Oracle::Generator, MakeSource(14, 3, 2, 1), CgaChoice(4, 0x80), PaletteKind::CgaChoice, 4,
     {Red, Cyan, Red, LightGrey}, NoFindings},
    // without colour burst the palette bit is not looked at
    {"CgaNoColourBurstPaletteOne", Oracle::Generator, MakeSource(14, 3, 2, 1), CgaChoice(2, 0xC0), PaletteKind::CgaChoice, 4,
     {Green, Cyan, Red, LightGrey}, NoFindings},
    // As the version-5 writer left them on the CGA screen, with the header bytes 16..27 of real
    // pictures, each shown as its picture says: the palette from bytes 20 and 21, not byte 19.
    {"CgaLightCyanMagentaWhite", Oracle::Generator, MakeSource(320, 200, 2, 1),
     CgaScreen({0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, 320, 200),
     PaletteKind::CgaEntryOne, 4, {Black, LightCyan, LightMagenta, White}, NoFindings},
    {"CgaBrightPaletteZeroOnBlue", Oracle::Generator, MakeSource(320, 200, 2, 1),
     CgaScreen({0x13, 0x13, 0x13, 0xA4, 0xFF, 0x67, 0, 0, 0, 0, 0, 0}, 320, 200),
     PaletteKind::CgaEntryOne, 4, {Blue, LightGreen, LightRed, Yellow}, NoFindings},
    // byte 19 0xF0 would be colour burst off; the background is cyan like colour 1
    {"CgaDimPaletteOneOnCyan", Oracle::Generator, MakeSource(320, 200, 2, 1),
     CgaScreen({0x3E, 0x3E, 0x3E, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0}, 320, 200),
     PaletteKind::CgaEntryOne, 4, {Cyan, Cyan, Magenta, LightGrey}, NoFindings},
    // a part of the screen, which h_res and v_res name
    {"CgaScreenNamed", Oracle::Generator, MakeSource(40, 10, 2, 1),
     CgaScreen({0x40, 0x40, 0x40, 0x00, 0xAA, 0x00, 0, 0, 0, 0, 0, 0}, 320, 200),
     PaletteKind::CgaEntryOne, 4, {Red, Green, Red, Brown}, NoFindings},
    // 640x200: a 0 bit black, a 1 bit the colour register's, byte 16 = 0xFF: white
    {"CgaForegroundWhite", Oracle::Generator, MakeSource(640, 200, 1, 1),
     CgaScreen({0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 640, 200), PaletteKind::CgaForeground, 2,
     {Black, White}, NoFindings},
    {"CgaForegroundLightRed", Oracle::Generator, MakeSource(100, 20, 1, 1),
     CgaScreen({0xC0, 0, 0, 0x55, 0x55, 0x55, 0, 0, 0, 0, 0, 0}, 640, 200), PaletteKind::CgaForeground, 2,
     {Black, LightRed}, NoFindings},
    // Triples read as RGB where the CGA's settings cannot be: a register of black on the 640x200
    // screen (black and white as RGB), a 2-bit picture larger than the CGA's screen, one of an
    // older version, one of no screen.
    {"CgaScreenBlackRegister", Oracle::Pcxtoppm, MakeSource(64, 20, 1, 1),
     CgaScreen({0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 640, 200),
     PaletteKind::HeaderTriples, 2, {Black, White}, NoFindings},
    {"TwoBitLargerThanTheScreen", Oracle::Pcxtoppm, MakeSource(330, 4, 2, 1), WithTriples({.h_res = 320, .v_res = 200}),
     PaletteKind::HeaderTriples, 4, {{0, 255, 40}, {17, 242, 51}, {34, 229, 62}, {51, 216, 73}}, NoFindings},
    {"TwoBitOlderVersionOnTheScreen", Oracle::Pcxtoppm, MakeSource(40, 10, 2, 1),
     WithTriples({.version = 2, .h_res = 320, .v_res = 200}), PaletteKind::HeaderTriples, 4, {{0, 255, 40}}, NoFindings},
    {"OneBitOlderVersionOnTheScreen", Oracle::Pcxtoppm, MakeSource(40, 10, 1, 1),
     WithTriples({.version = 2, .h_res = 640, .v_res = 200}), PaletteKind::HeaderTriples, 2, {{0, 255, 40}}, NoFindings},
    // Defaults: version 3 keeps no palette, and neither does an all-zero one.
    {"VersionThree", Oracle::Generator, MakeSource(15, 4, 4, 1), WithTriples({.version = 3}), PaletteKind::PcDefaults, 16,
     {Black, Blue, Green, Cyan}, {Found(FindingCode::UnlistedLayout, "4 bits x 1 plane is not a layout the format lists"), Found(FindingCode::HeaderPaletteUnused, "the header's 16 colours are not used")}},
    {"AllZeroPalette", Oracle::Generator, MakeSource(15, 4, 1, 4), {}, PaletteKind::PcDefaults, 16,
     {Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGrey}, NoFindings},
    // The 256-colour palette: after junk at the end, right after the raster before junk, none.
    {"PaletteAfterJunk", Oracle::Pillow, MakeSource(20, 6, 8, 1), {.after_raster = WithPalette(Junk(50), VgaPalette())},
     PaletteKind::Vga256, 256, {{0, 255, 0}}, {Found(FindingCode::DataAfterRaster, "data follows the raster")}},
    {"PaletteBeforeJunk", Oracle::Generator, MakeSource(20, 6, 8, 1), {.after_raster = WithPalette(VgaPalette(), Junk(40))},
     PaletteKind::Vga256, 256, {{0, 255, 0}}, {Found(FindingCode::DataAfterPalette, "data follows the 256-colour palette")}},
    // made on the 256-colour screen by the version that keeps its palette, and without it; the
    // header's triples beside it (a window finds the palette's lack only once the rows are read)
    {"VgaPaletteLostBesideTriples", Oracle::Generator, MakeSource(20, 6, 8, 1), WithTriples({.h_res = 320, .v_res = 200}),
     PaletteKind::Greys, 256, {{0, 0, 0}, {1, 1, 1}},
     {Found(FindingCode::HeaderPaletteUnused, "the header's 16 colours are not used"),
      Found(FindingCode::PaletteMissing, "the 256-colour palette is missing")}},
    {"NoVgaPalette", Oracle::Generator, MakeSource(20, 6, 8, 1), {.version = 3, .after_raster = Junk(10)}, PaletteKind::Greys, 256,
     {{0, 0, 0}, {1, 1, 1}}, {Found(FindingCode::GreysWithoutPalette, "no 256-colour palette"), Found(FindingCode::DataAfterRaster, "data follows the raster")}},
};

void PrintTo(const DecodeCase& decode_case, std::ostream* out) { *out << decode_case.name; }

// The cases an independent reader decodes right.
std::vector<DecodeCase> OracleCases() {
    std::vector<DecodeCase> cases;
    for (const DecodeCase& decode_case : DecodeCases)
        if (decode_case.oracle != Oracle::Generator) cases.push_back(decode_case);
    return cases;
}

std::string CaseName(const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; }

// Every row the decoder gives for file into pixels, up to the first it does not give; why the
// file is no picture, or "".
std::string DecodeAll(const std::vector<uint8_t>& file, PcxPicture& picture, std::vector<uint8_t>& pixels) {
    std::string refused = OpenPcxPicture(file.data(), file.size(), picture);
    std::vector<uint8_t> row(size_t(picture.width) * picture.channels);
    while (refused.empty() && DecodePcxRow(picture, row.data())) pixels.insert(pixels.end(), row.begin(), row.end());
    return refused;
}

std::vector<uint8_t> AsRgb(const PcxPicture& picture, const std::vector<uint8_t>& pixels) {
    size_t row = size_t(picture.width) * picture.channels;
    std::vector<uint8_t> rgb(size_t(picture.width) * 3 * (pixels.size() / std::max<size_t>(row, 1)));
    for (size_t y = 0; y * row < pixels.size(); y++)
        RowToRgb(picture, &pixels[y * row], &rgb[y * picture.width * 3]);
    return rgb;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::string bytes = FileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// What the oracle makes of the file: RGB bytes row after row (RGBA from ImageMagick for a
// picture with alpha), or "" with the reason in failure.
std::vector<uint8_t> OracleDecode(Oracle oracle, const std::string& pcx, unsigned channels,
                                  std::string& failure) {
    std::string out = pcx + ".out", err = pcx + ".err";
    std::vector<std::string> command;
    if (oracle == Oracle::Pcxtoppm) command = {"pcxtoppm", pcx};
    if (oracle == Oracle::ImageMagick)
        command = {"/usr/bin/convert", pcx, "-depth", "8", channels == 4 ? "rgba:-" : "rgb:-"};
    if (oracle == Oracle::Pillow)
        command = {"/usr/bin/python3", "-c",
                   "import sys; from PIL import Image; "
                   "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGB').tobytes())", pcx};
    if (RunProgram(command, out, err) != 0) {
        failure = command[0] + " failed: " + FileBytes(err);
        return {};
    }
    if (oracle != Oracle::Pcxtoppm) return Bytes(out);
    RgbImage ppm = ReadPpm(out);
    if (ppm.width == 0) failure = "pcxtoppm wrote no PPM";
    return ppm.bytes;
}

class PictureDecodeTest : public testing::TestWithParam<DecodeCase> {};

class PictureOracleTest : public testing::TestWithParam<DecodeCase> {
protected:
    static void SetUpTestSuite() { Scratch = MakeScratchFolder(); }
    static void TearDownTestSuite() { RemoveScratchFolder(Scratch); }
    static std::string Scratch;  // the oracles' files, one folder for the suite
};
std::string PictureOracleTest::Scratch;

TEST_P(PictureDecodeTest, GivesTheSourcePicture) {
    const DecodeCase& c = GetParam();
    std::vector<uint8_t> file = MakePcx(c.source, c.options);
    PcxPicture picture;
    std::vector<uint8_t> pixels;
    ASSERT_EQ(DecodeAll(file, picture, pixels), "");
    EXPECT_EQ(picture.width, c.source.width);
    EXPECT_EQ(picture.height, c.source.height);
    EXPECT_EQ(picture.channels, Channels(c.source));
    EXPECT_STREQ(PaletteKindName(picture.palette_kind), PaletteKindName(c.kind));
    EXPECT_EQ(picture.colours, c.colours);
    EXPECT_EQ(picture.findings, c.findings);
    EXPECT_EQ(picture.intact, VerdictOf(c.findings) != PcxVerdict::Damaged);
    EXPECT_EQ(picture.rows_decoded, c.source.height);
    EXPECT_TRUE(pixels == c.source.pixels) << "the pixels differ from the source picture";
    for (size_t index = 0; index < c.palette.size(); index++)
        EXPECT_EQ(Rgb({picture.palette[index][0], picture.palette[index][1], picture.palette[index][2]}),
                  c.palette[index]) << "colour " << index;
}

TEST_P(PictureOracleTest, AgreesWithTheOracle) {
    const DecodeCase& c = GetParam();
    ASSERT_FALSE(Scratch.empty());
    std::vector<uint8_t> file = MakePcx(c.source, c.options);
    std::string pcx = Scratch + "/" + c.name + ".pcx";
    ASSERT_TRUE(WriteBytes(pcx, file));
    PcxPicture picture;
    std::vector<uint8_t> pixels;
    ASSERT_EQ(DecodeAll(file, picture, pixels), "");
    std::vector<uint8_t> ours = picture.channels == 4 ? pixels : AsRgb(picture, pixels);
    std::string failure;
    std::vector<uint8_t> theirs = OracleDecode(c.oracle, pcx, picture.channels, failure);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(theirs.size(), ours.size());
    for (size_t at = 0; at < ours.size(); at++)
        ASSERT_EQ(int(ours[at]), int(theirs[at])) << "byte " << at << " of the RGB rows";
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureDecodeTest, testing::ValuesIn(DecodeCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Picture, PictureOracleTest, testing::ValuesIn(OracleCases()), CaseName);

// Headers that describe no picture to decode, refused with the reason.
struct RefusalCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
};

std::vector<uint8_t> Patched(std::vector<uint8_t> file, size_t at, uint16_t value) {
    PutWord(file, at, value);
    return file;
}

std::vector<uint8_t> PatchedByte(std::vector<uint8_t> file, size_t at, uint8_t value) {
    file[at] = value;
    return file;
}

const std::vector<uint8_t> Small = MakePcx(MakeSource(50, 4, 8, 1), {});  // bytes_per_line 50

std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t bytes) {
    file.resize(file.size() - bytes);
    return file;
}

// A 65535x65535 header in a file of 1 KB: the corners -32768 and 32766.
std::vector<uint8_t> Huge(std::vector<uint8_t> file, uint8_t planes) {
    file.resize(1024, 0x41);
    for (size_t at : {size_t(4), size_t(6)}) PutWord(file, at, 0x8000);
    for (size_t at : {size_t(8), size_t(10)}) PutWord(file, at, 0x7FFE);
    PutWord(file, 66, 0xFFFF);
    file[65] = planes;
    return file;
}

const RefusalCase RefusalCases[] = {
    {"UnknownEncoding", PatchedByte(Small, 2, 2), "unknown encoding 2"},
    {"ThreeBits", PatchedByte(Small, 3, 3), "3 bits x 1 plane"},
    {"NoPlanes", PatchedByte(Small, 65, 0), "8 bits x 0 planes"},
    {"TwoBitsTwoPlanes", PatchedByte(PatchedByte(Small, 3, 2), 65, 2), "2 bits x 2 planes"},
    {"XMaxBelowXMin", Patched(Small, 8, uint16_t(-1)), "width below 1"},  // 0 to -1
    {"YMaxBelowYMin", Patched(Patched(Small, 6, 5), 10, 4), "height below 1"},
    {"BytesPerLineTooSmall", Patched(Small, 66, 49), "BytesPerLine 49 too small for width 50"},
    {"BytesPerLineZero", Patched(Small, 66, 0), "BytesPerLine 0 too small for width 50"},
    {"PlanarBytesPerLineTooSmall", MakePcx(MakeSource(17, 2, 1, 4, 2), {}), "BytesPerLine 2 too small for width 17"},
    {"HugeRle", Huge(Small, 1), "the data cannot hold 65535x65535 pixels"},
    {"HugeRawRgba", Huge(PatchedByte(Small, 2, 0), 4), "the data cannot hold 65535x65535 pixels"},
    // the 128x1 raster of RasterAsLongAsItsDataCanHold, its last byte cut: 63 of 64 bytes at most
    {"DataOneByteShortOfTheRaster", Cut(MakePcx(SolidSource(128, 1, 4, 1, 9), {}), 1), "the data cannot hold 128x1 pixels"},
    {"ShortHeader", std::vector<uint8_t>(Small.begin(), Small.begin() + 127), "not a PCX picture (shorter than its 128-byte header)"},
    {"NotPcx", PatchedByte(Small, 0, 'P'), "not a PCX picture (first byte 80)"},
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

class PictureRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(PictureRefusalTest, SaysWhy) {
    PcxPicture picture;
    EXPECT_EQ(OpenPcxPicture(GetParam().file.data(), GetParam().file.size(), picture), GetParam().reason);
    EXPECT_TRUE(picture.scan_line.empty()) << "memory taken for a picture refused";
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureRefusalTest, testing::ValuesIn(RefusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// A cut file: the rows before the cut are the source's, and the finding says where it ends.
struct CutCase {
    const char* name;
    SourcePicture source;
    PcxOptions options;
    size_t keep;         // bytes of the raster kept
    unsigned rows_kept;  // whole rows in them
};

const CutCase CutCases[] = {
    // 8 bytes a line, every byte a pair: 16 bytes a line; 3 lines and 5 bytes of the fourth
    {"MidLine", MakeSource(8, 6, 8, 1), {.runs = RunStyle::Pairs}, 16 * 3 + 5, 3},
    // the count byte of the fourth line's first pair, without its value
    {"AfterCountByte", MakeSource(8, 6, 8, 1), {.runs = RunStyle::Pairs}, 16 * 3 + 1, 3},
    // four planes of 2 bytes: cut in the third plane of the third line
    {"MidPlane", MakeSource(16, 5, 1, 4), {.runs = RunStyle::Pairs}, 16 * 2 + 9, 2},
    {"BeforeAnyRow", MakeSource(8, 6, 8, 3), {.runs = RunStyle::Pairs}, 7, 0},
    // uncompressed, three planes of 50 bytes: two lines and 10 bytes of the third
    {"Uncompressed", MakeSource(50, 4, 8, 3), {.encoding = 0}, 150 * 2 + 10, 2},
    {"UncompressedBeforeAnyRow", MakeSource(50, 4, 8, 3), {.encoding = 0}, 149, 0},
};

void PrintTo(const CutCase& cut, std::ostream* out) { *out << cut.name; }

class PictureCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(PictureCutTest, KeepsTheRowsBeforeTheCut) {
    const CutCase& c = GetParam();
    std::vector<uint8_t> file = MakePcx(c.source, c.options);
    file.resize(PcxHeaderSize + c.keep);
    PcxPicture picture;
    std::vector<uint8_t> pixels;
    ASSERT_EQ(DecodeAll(file, picture, pixels), "");
    size_t row = size_t(c.source.width) * Channels(c.source);
    EXPECT_EQ(picture.rows_decoded, c.rows_kept);
    EXPECT_TRUE(pixels == std::vector<uint8_t>(c.source.pixels.begin(), c.source.pixels.begin() + row * c.rows_kept));
    EXPECT_FALSE(picture.intact);
    std::vector<PcxFinding> ends{Found(FindingCode::Truncated, "data ends at row " + std::to_string(c.rows_kept + 1) +
                                                                   " of " + std::to_string(c.source.height))};
    if (c.source.bits == 8 && c.source.planes == 1)
        ends.insert(ends.begin(), Found(FindingCode::GreysWithoutPalette, "no 256-colour palette"));
    if (c.options.encoding == 0)
        ends.insert(ends.begin(), Found(FindingCode::Uncompressed, "encoding 0: the raster is not run-length encoded"));
    EXPECT_EQ(picture.findings, ends);
    std::vector<uint8_t> more(row);
    EXPECT_FALSE(DecodePcxRow(picture, more.data())) << "a row after the damage";
    PcxPicture skipped;  // the rows only read find the same
    ASSERT_EQ(OpenPcxPicture(file.data(), file.size(), skipped), "");
    while (SkipPcxRow(skipped)) {}
    EXPECT_EQ(skipped.rows_decoded, c.rows_kept);
    EXPECT_EQ(skipped.findings, ends);
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureCutTest, testing::ValuesIn(CutCases),
                         [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

// A file cut anywhere inside its 256-colour palette is damaged, though every row is whole: a
// picture of the 256-colour screen as its sample, VGA256.PCX, is. Cut before the marker, it has
// lost its palette, which the version that keeps one always writes after such a picture.
TEST(PicturePalette, CutPaletteIsDamage) {
    PcxOptions options{.h_res = 320, .v_res = 200, .after_raster = VgaPalette()};
    std::vector<uint8_t> whole = MakePcx(MakeSource(256, 64, 8, 1), options);
    for (size_t cut = 1; cut <= 769; cut++) {
        std::vector<uint8_t> file = Cut(whole, cut), pixels;
        PcxPicture picture;
        ASSERT_EQ(DecodeAll(file, picture, pixels), "") << cut;
        EXPECT_FALSE(picture.intact) << cut << " bytes cut";
    }
    struct {
        size_t cut;
        uint8_t version;
        PcxFinding finding;
    } const Ends[] = {
        {1, 5, Found(FindingCode::PaletteCut, "the 256-colour palette is cut short")},  // its last raster byte is no marker
        {769, 5, Found(FindingCode::PaletteMissing, "the 256-colour palette is missing")},
        {769, 4, Found(FindingCode::GreysWithoutPalette, "no 256-colour palette")},  // a version that kept no such palette
    };
    for (const auto& end : Ends) {
        std::vector<uint8_t> file = Cut(whole, end.cut), pixels;
        file[1] = end.version;
        PcxPicture picture;
        ASSERT_EQ(DecodeAll(file, picture, pixels), "");
        EXPECT_EQ(picture.findings, std::vector<PcxFinding>{end.finding}) << end.cut;
        EXPECT_EQ(picture.palette_kind, PaletteKind::Greys);
        EXPECT_EQ(picture.rows_decoded, 64u);
    }
}

// --palette's text: each kind by its name, a CGA kind with its background, and the texts that
// name none, which leave the override as it was.
struct ParseCase {
    const char* text;
    PaletteChoice choice;
    uint8_t background;
    std::string refusal;
};

const std::string KindList = "(cga0, cga0-bright, cga1, cga1-bright, cga-mode5, ega, mono, header; "
                             "a CGA kind with :N for its background 0..15)";
const PaletteOverride Untouched{PaletteChoice::Header, 7};

const ParseCase ParseCases[] = {
    {"cga0", PaletteChoice::Cga0, 0, ""},
    {"cga0-bright", PaletteChoice::Cga0Bright, 0, ""},
    {"cga1", PaletteChoice::Cga1, 0, ""},
    {"cga1-bright:15", PaletteChoice::Cga1Bright, 15, ""},
    {"cga-mode5:04", PaletteChoice::CgaMode5, 4, ""},
    {"ega", PaletteChoice::Ega, 0, ""},
    {"mono", PaletteChoice::Mono, 0, ""},
    {"header", PaletteChoice::Header, 0, ""},
    {"cga2", Untouched.choice, Untouched.background, "unknown palette kind 'cga2' " + KindList},
    {"", Untouched.choice, Untouched.background, "unknown palette kind '' " + KindList},
    {"CGA1", Untouched.choice, Untouched.background, "unknown palette kind 'CGA1' " + KindList},
    {"cga1:16", Untouched.choice, Untouched.background, "the background of cga1 is 0..15, not '16'"},
    {"cga1:", Untouched.choice, Untouched.background, "the background of cga1 is 0..15, not ''"},
    {"cga0:-1", Untouched.choice, Untouched.background, "the background of cga0 is 0..15, not '-1'"},
    {"cga0:3:4", Untouched.choice, Untouched.background, "the background of cga0 is 0..15, not '3:4'"},
    {"cga0:007", Untouched.choice, Untouched.background, "the background of cga0 is 0..15, not '007'"},
    {"ega:3", Untouched.choice, Untouched.background, "ega takes no background"},
    {"mono:0", Untouched.choice, Untouched.background, "mono takes no background"},
};

TEST(PaletteOverride, ReadsEachKindAndRefusesTheRest) {
    for (const ParseCase& c : ParseCases) {
        PaletteOverride override = Untouched;
        EXPECT_EQ(ParsePaletteOverride(c.text, override), c.refusal) << c.text;
        EXPECT_EQ(override.choice, c.choice) << c.text;
        EXPECT_EQ(int(override.background), int(c.background)) << c.text;
    }
}

// A picture opened with an override takes its colours, whatever its file's rule, and is
// refused where they do not fit its layout.
struct OverrideCase {
    const char* name;
    SourcePicture source;
    PcxOptions options;
    const char* option;
    std::vector<Rgb> palette;  // the first colours
    const char* refusal;
};

const std::array<uint8_t, 12> CgaScreenBytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF};

const OverrideCase OverrideCases[] = {
    {"Cga0OnBlue", MakeSource(14, 3, 2, 1), WithTriples(), "cga0:1", {Blue, Green, Red, Brown}, ""},
    {"Cga0Bright", MakeSource(14, 3, 2, 1), WithTriples(), "cga0-bright", {Black, LightGreen, LightRed, Yellow}, ""},
    {"Cga1OverTheCgaRule", MakeSource(32, 4, 2, 1), CgaScreen(CgaScreenBytes, 320, 200), "cga1",
     {Black, Cyan, Magenta, LightGrey}, ""},
    {"Cga1BrightOnLightBlue", MakeSource(14, 3, 2, 1), {}, "cga1-bright:9", {LightBlue, LightCyan, LightMagenta, White}, ""},
    {"CgaMode5OnYellow", MakeSource(14, 3, 2, 1), {}, "cga-mode5:14", {Yellow, Cyan, Red, LightGrey}, ""},
    {"Cga1TwoPlanes", MakeSource(14, 3, 1, 2), WithTriples(), "cga1", {Black, Cyan, Magenta, LightGrey}, ""},
    {"EgaSixteen", MakeSource(15, 4, 4, 1), WithTriples(), "ega", {Black, Blue, Green, Cyan, Red}, ""},
    {"EgaEight", MakeSource(15, 4, 1, 3), WithTriples(), "ega", {Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGrey}, ""},
    {"Mono", MakeSource(20, 4, 1, 1), WithTriples(), "mono", {Black, White}, ""},
    {"HeaderOverTheCgaRule", MakeSource(32, 4, 2, 1), CgaScreen(CgaScreenBytes, 320, 200), "header",
     {Black, {0, 255, 255}, {255, 0, 255}, White}, ""},
    {"CgaOnEightBits", MakeSource(9, 3, 8, 1), {.after_raster = VgaPalette()}, "cga1", {},
     "cga1 is for 2-bit pictures, not 8 bits x 1 plane"},
    {"CgaOnOneBit", MakeSource(9, 3, 1, 1), {}, "cga0:3", {}, "cga0 is for 2-bit pictures, not 1 bit x 1 plane"},
    {"MonoOnTwoBits", MakeSource(9, 3, 2, 1), {}, "mono", {}, "mono is for 1-bit pictures, not 2 bits x 1 plane"},
    {"EgaOnRgb", MakeSource(9, 3, 8, 3), {}, "ega", {}, "ega is for pictures of up to 16 colours, not 8 bits x 3 planes"},
    {"HeaderOnEightBits", MakeSource(9, 3, 8, 1), {.after_raster = VgaPalette()}, "header", {},
     "header is for pictures of up to 16 colours, not 8 bits x 1 plane"},
};

void PrintTo(const OverrideCase& c, std::ostream* out) { *out << c.name; }

class PaletteOverrideTest : public testing::TestWithParam<OverrideCase> {};

TEST_P(PaletteOverrideTest, SetsTheColoursOrRefuses) {
    const OverrideCase& c = GetParam();
    PaletteOverride override;
    ASSERT_EQ(ParsePaletteOverride(c.option, override), "");
    std::vector<uint8_t> file = MakePcx(c.source, c.options);
    PcxPicture picture;
    std::string refused = OpenPcxPicture(file.data(), file.size(), picture, override);
    EXPECT_EQ(refused, c.refusal);
    if (!refused.empty()) {
        EXPECT_TRUE(picture.scan_line.empty()) << "memory taken for a picture refused";
        return;
    }
    EXPECT_EQ(picture.palette_kind, PaletteKind::Overridden);
    EXPECT_STREQ(PaletteKindName(picture.palette_kind), "overridden");
    for (size_t index = 0; index < c.palette.size(); index++)
        EXPECT_EQ(Rgb({picture.palette[index][0], picture.palette[index][1], picture.palette[index][2]}),
                  c.palette[index]) << "colour " << index;
    std::vector<uint8_t> pixels, row(size_t(picture.width) * picture.channels);
    while (DecodePcxRow(picture, row.data())) pixels.insert(pixels.end(), row.begin(), row.end());
    EXPECT_TRUE(pixels == c.source.pixels) << "the pixels differ from the source picture";
}

INSTANTIATE_TEST_SUITE_P(Picture, PaletteOverrideTest, testing::ValuesIn(OverrideCases),
                         [](const testing::TestParamInfo<OverrideCase>& info) { return info.param.name; });

// The 256-colour palette at the end wins over a marker right after the raster, and version and
// PaletteInfo leave the choice alone.
TEST(PicturePalette, LastBytesWinAndVersionDoesNotMatter) {
    std::vector<uint8_t> last = VgaPalette();
    for (size_t at = 1; at < last.size(); at++) last[at] = uint8_t(255 - last[at]);
    PcxOptions options{.version = 0, .after_raster = WithPalette(VgaPalette(), last)};
    std::vector<uint8_t> file = MakePcx(MakeSource(9, 3, 8, 1), options);
    PutWord(file, PaletteInfoAt, 2);  // grey levels, it claims
    PcxPicture picture;
    std::vector<uint8_t> pixels;
    ASSERT_EQ(DecodeAll(file, picture, pixels), "");
    EXPECT_EQ(picture.palette_kind, PaletteKind::Vga256);
    EXPECT_EQ(Rgb({picture.palette[1][0], picture.palette[1][1], picture.palette[1][2]}), Rgb({254, 1, 248}));
}

// Through a window as small as its rows allow, moved on as the decoder asks, a file decodes as it
// does held whole: the same refusal, palette, rows and findings, for every file of the corpus, cut
// or refused (a 256-colour palette right after the raster found by a first reading of the rows).
TEST(PictureWindow, DecodesAsTheWholeFile) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const DecodeCase& c : DecodeCases) files.emplace_back(c.name, MakePcx(c.source, c.options));
    for (const CutCase& c : CutCases) {
        std::vector<uint8_t> file = MakePcx(c.source, c.options);
        file.resize(PcxHeaderSize + c.keep);
        files.emplace_back(c.name, file);
    }
    for (const RefusalCase& c : RefusalCases) files.emplace_back(c.name, c.file);
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        PcxPicture whole, windowed;
        std::vector<uint8_t> whole_pixels, windowed_pixels;
        std::string refused = DecodeAll(file, whole, whole_pixels);
        EXPECT_EQ(DecodeThroughWindow(file, SmallestWindow(file), windowed, windowed_pixels), refused);
        if (!refused.empty()) continue;
        EXPECT_EQ(windowed.palette_kind, whole.palette_kind);
        EXPECT_EQ(std::memcmp(windowed.palette, whole.palette, sizeof whole.palette), 0) << "the palettes differ";
        EXPECT_EQ(windowed.findings, whole.findings);
        EXPECT_EQ(windowed.rows_decoded, whole.rows_decoded);
        EXPECT_TRUE(windowed_pixels == whole_pixels) << "the pixels differ";
    }
}

// Empty runs ("C0 xx") can make a row's data longer than any window: that row is damage, and
// says so, where a file held whole would decode on.
TEST(PictureWindow, RowLongerThanTheWindowIsDamage) {
    std::vector<uint8_t> file = MakePcx(MakeSource(4, 2, 8, 3), {});
    for (int pair = 0; pair < 100; pair++) file.insert(file.begin() + PcxHeaderSize, {0xC0, 0x2A});
    PcxPicture whole, picture;
    std::vector<uint8_t> pixels;
    ASSERT_EQ(DecodeAll(file, whole, pixels), "");
    ASSERT_TRUE(whole.intact);
    ASSERT_EQ(DecodeThroughWindow(file, 128, picture, pixels), "");
    EXPECT_FALSE(picture.intact);
    EXPECT_EQ(picture.findings.back(), Found(FindingCode::RowBeyondWindow, "row 1 too long to decode through a window"));
}

// Memory stays one scan line: a tall picture takes no more than one line of it.
TEST(PictureMemory, OneScanLineWhateverTheHeight) {
    PcxPicture tall;
    std::vector<uint8_t> file = MakePcx(SolidSource(64, 4096, 8, 1, 9), {.after_raster = VgaPalette()});
    ASSERT_EQ(OpenPcxPicture(file.data(), file.size(), tall), "");
    EXPECT_LT(tall.scan_line.size(), 64u * 3);
}

}  // namespace
