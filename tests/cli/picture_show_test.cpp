// --show as its user meets it: the built hdrvue in a pseudo-terminal read by libvterm, on
// pictures of the decoder tests' generator and on the samples; the terminal answers nothing
// (half blocks) or answers as kitty. The cells' colours and the kitty payload are checked against
// the tests' own averaging of the picture; a standard output that is no terminal, and one that
// cannot move its cursor, are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/half_blocks.h"
#include "picture/pcx_generator.h"
#include "picture/pcx_header.h"
#include "picture/pcx_picture.h"
#include "show/show_picture.h"
#include "support/cell_colours.h"
#include "support/command_line_run.h"
#include "support/pictures.h"
#include "support/pty_session.h"
#include "support/scratch.h"

namespace {

const char KittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
const char KittyAnswer[] = "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";

// COLORTERM as the program is to find it ("" for none), the test's own put back afterwards.
class ColourTerm {
public:
    explicit ColourTerm(const char* value) {
        const char* before = std::getenv("COLORTERM");
        if (before != nullptr) Before = before;
        Had = before != nullptr;
        if (*value != '\0') setenv("COLORTERM", value, 1);
        else unsetenv("COLORTERM");
    }
    ~ColourTerm() {
        if (Had) setenv("COLORTERM", Before.c_str(), 1);
        else unsetenv("COLORTERM");
    }

private:
    std::string Before;  // the test's own value
    bool Had = false;    // the test had one
};

class ShowRun : public CommandLineRun {
protected:
    // An RGB picture of the generator's pattern as name in the folder; its pixels as an image.
    RgbImage PutRgbPicture(const std::string& name, unsigned width, unsigned height) {
        SourcePicture source = MakeSource(width, height, 8, 3, std::max(width, 322u));  // no mode guessed: square
        std::vector<uint8_t> file = MakePcx(source, {});
        std::ofstream out(Folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return {int(width), int(height), source.pixels};
    }
    // A 256-colour picture of the pattern, its palette after the raster, as name in the folder;
    // its pixels as the palette's colours.
    RgbImage PutPalettePicture(const std::string& name, unsigned width, unsigned height) {
        SourcePicture source = MakeSource(width, height, 8, 1, std::max(width, 322u));  // no mode guessed: square
        std::vector<uint8_t> palette = VgaPalette();
        std::vector<uint8_t> file = MakePcx(source, {.after_raster = palette});
        std::ofstream out(Folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        RgbImage image {int(width), int(height), {}};
        for (uint8_t index : source.pixels) image.bytes.insert(image.bytes.end(), &palette[1 + index * 3], &palette[4 + index * 3]);
        return image;
    }
};

// A 160x40 picture of square pixels (its lines too long for any mode guessed) fills the 80 columns as 20 half rows,
// two pixels by two a half, drawn under the eleven lines, in 24-bit colour and in the cube.
TEST_F(ShowRun, HalfBlocksShowTheAveragedPicture) {
    RgbImage picture = PutRgbPicture("WIDE.PCX", 160, 40);
    RgbImage means = BlockMeans(picture, 2, 2);  // 80 x 20
    for (auto [colour_term, colours] : {std::pair {"truecolor", TextColours::TrueColour}, {"", TextColours::Cube256}}) {
        ColourTerm set(colour_term);
        ASSERT_TRUE(StartSession(Folder, {.arguments = {"-n", "--show", "WIDE"}}));
        ASSERT_TRUE(WaitForExit());
        EXPECT_EQ(SessionExitCode(), 0);
        EXPECT_TRUE(WaitForText(11, 1, "Likely graphics mode: - Unknown -")) << TerminalDump();
        for (int row = 0; row < 10; ++row) {
            for (int column = 0; column < 80; ++column) {
                auto [upper, lower] = TerminalHalves(12 + row, 1 + column);
                EXPECT_EQ(upper, ExpectedHalf(&means.bytes[(size_t(2 * row) * 80 + column) * 3], colours)) << row << "," << column;
                EXPECT_EQ(lower, ExpectedHalf(&means.bytes[(size_t(2 * row + 1) * 80 + column) * 3], colours)) << row << "," << column;
            }
        }
        EXPECT_TRUE(TerminalBlank(22, 1, 1, 80, DefaultTerminalColour)) << "the picture ends in the terminal's colours";
        ExpectTerminalRestored();
        EndSession();
    }
}

// A palette picture shows its palette's colours: each half the mean of two by two of them.
TEST_F(ShowRun, PalettePictureShowsItsColours) {
    RgbImage picture = PutPalettePicture("INDEXED.PCX", 160, 20);
    RgbImage means = BlockMeans(picture, 2, 2);  // 80 x 10
    ColourTerm set("truecolor");
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"-n", "--show", "INDEXED"}}));
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(SessionExitCode(), 0);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 80; ++column) {
            auto [upper, lower] = TerminalHalves(12 + row, 1 + column);
            EXPECT_EQ(upper, ExpectedHalf(&means.bytes[(size_t(2 * row) * 80 + column) * 3], TextColours::TrueColour)) << row << "," << column;
            EXPECT_EQ(lower, ExpectedHalf(&means.bytes[(size_t(2 * row + 1) * 80 + column) * 3], TextColours::TrueColour)) << row << "," << column;
        }
    }
}

// --transparent N shows the index as no colour: the terminal's own background where it covers a
// cell's half, the other colours as they are.
TEST_F(ShowRun, TransparentIndexShowsTheTerminalsBackground) {
    SourcePicture source {160, 4, 8, 1, 322, {}};
    for (unsigned at = 0; at < 160 * 4; ++at) source.pixels.push_back(at % 160 < 80 ? 5 : 9);
    std::vector<uint8_t> palette = VgaPalette(), file = MakePcx(source, {.after_raster = palette});
    std::ofstream(Folder + "/SPRITE.PCX", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    ColourTerm set("truecolor");
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"-n", "--show", "--transparent", "5", "SPRITE"}}));
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(SessionExitCode(), 0);
    int nine = ExpectedHalf(&palette[1 + 9 * 3], TextColours::TrueColour);
    for (int column = 0; column < 80; ++column) {
        auto [upper, lower] = TerminalHalves(12, 1 + column);
        EXPECT_EQ(upper, column < 40 ? -1 : nine) << column;
        EXPECT_EQ(lower, column < 40 ? -1 : nine) << column;
    }
}

// A terminal that answers as kitty gets the picture scaled to the cells' pixels: 1280x96 into
// 80 columns of 8 pixels is 640x48 in 3 rows, each pixel the mean of two by two.
TEST_F(ShowRun, KittyGetsTheScaledPicture) {
    RgbImage picture = PutRgbPicture("WIDE.PCX", 1280, 96);
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"-n", "-s", "WIDE"}}));
    ASSERT_TRUE(WaitForOutput(KittyQuery));
    SendToProgram(KittyAnswer);
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(SessionExitCode(), 0);
    std::vector<KittyChunk> chunks = ReadKittyChunks(ProgramOutput.substr(ProgramOutput.rfind("\x1b[c")));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks[0].keys["s"], "640");
    EXPECT_EQ(chunks[0].keys["v"], "48");
    EXPECT_EQ(chunks[0].keys["c"], "80");
    EXPECT_EQ(chunks[0].keys["r"], "3");
    std::string payload;
    for (const KittyChunk& chunk : chunks) payload += chunk.payload;
    EXPECT_TRUE(DecodeBase64(payload) == BlockMeans(picture, 2, 2).bytes) << "the payload is not the scaled picture";
    EXPECT_EQ(TerminalInputWaiting(), 0) << "an answer left for the shell";
    ExpectTerminalRestored();
}

// A picture file's rows as the decoder gives them, in red, green and blue.
RgbImage DecodedRgb(const std::vector<uint8_t>& file) {
    PcxPicture picture;
    EXPECT_EQ(OpenPcxPicture(file.data(), file.size(), picture), "");
    RgbImage image {int(picture.width), int(picture.height), std::vector<uint8_t>(size_t(picture.width) * picture.height * 3)};
    std::vector<uint8_t> row(size_t(picture.width) * picture.channels);
    for (uint8_t* rgb = image.bytes.data(); NextPcxRow(picture, row.data()); rgb += size_t(picture.width) * 3)
        RowToRgb(picture, row.data(), rgb);
    return image;
}

// 1500x600 pixels of a few colours (indices as given, of a palette, or RGB), with square pixels.
SourcePicture FewColoursSource(unsigned planes, unsigned colours) {
    SourcePicture source {1500, 600, 8, planes, 1500, {}};
    RgbImage few = FewColoursPicture(1500, 600, int(colours));
    for (size_t at = 0; at < few.bytes.size(); at += 3) {
        if (planes == 3) source.pixels.insert(source.pixels.end(), &few.bytes[at], &few.bytes[at + 3]);
        else source.pixels.push_back(uint8_t((few.bytes[at] + few.bytes[at + 1] * 7 + few.bytes[at + 2] * 13) % colours));
    }
    return source;
}

// A sixel terminal's picture keeps its own colours, scaled by nearest pixel, where it has no more
// than the terminal's registers (a palette of no more for certain, else as its pixels are counted
// while they are decoded), and is averaged where it has more: the codes the run writes are those
// of the whole picture held at once, each way the choice can go.
TEST_F(ShowRun, SixelCodesAreTheWholePicturesWhicheverColoursItKeeps) {
    PcxOptions sixteen = {.palette = DistinctTriples()};
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        int registers;
    } cases[] = {
        {"PaletteOfNoMore", MakePcx(MakeSource(1500, 600, 4, 1, 750), sixteen), 16},
        {"PaletteOfMoreButFewUsed", MakePcx(FewColoursSource(1, 12), {.after_raster = VgaPalette()}), 16},
        {"RgbOfFew", MakePcx(FewColoursSource(3, 12), {}), 16},
        {"RgbOfMany", MakePcx(MakeSource(1500, 600, 8, 3, 1500), {}), 64},
    };
    const std::string Vt340 = "\x1b[?63;1;2;3;4;6;8;9;15;16;29c";
    for (const auto& c : cases) {
        std::ofstream(Folder + "/PIC.PCX", std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
        ASSERT_TRUE(StartSession(Folder, {.arguments = {"-n", "-s", "PIC"}}));
        ASSERT_TRUE(WaitForOutput(KittyQuery)) << c.name;
        SendToProgram(Vt340);
        ASSERT_TRUE(WaitForOutput("\x1b[?1;1;0S\x1b[c")) << c.name;
        SendToProgram("\x1b[?1;0;" + std::to_string(c.registers) + "S" + Vt340);
        ASSERT_TRUE(WaitForExit());
        EXPECT_EQ(SessionExitCode(), 0) << c.name;
        PcxHeader header;
        std::memcpy(&header, c.file.data(), sizeof header);
        std::string whole = PictureCodes(DecodedRgb(c.file), PicturePixelShape(header).aspect,
                                         {GraphicsProtocol::Sixel, c.registers}, {{80, 23}, 8, 16}, TextColours::TrueColour);
        std::string written;  // as the terminal's line discipline passes it on
        for (char byte : whole) written += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
        EXPECT_TRUE(ProgramOutput.substr(ProgramOutput.rfind("\x1b[c") + 3) == written) << c.name;
        EndSession();
    }
}

// The cells a picture covers in half blocks: a cell in a colour of its own or a block glyph.
bool PictureCell(int row, int column) {
    auto [upper, lower] = TerminalHalves(row, column);
    return upper >= 0 || lower >= 0;  // text is -2, off the terminal -3
}

// Each sample shown at its guessed mode's aspect: its shown height over its width against its
// pixels' own, within a half cell's rounding. The lines above scroll away, the picture stays.
struct AspectCase {
    const char* sample;
    int width, height;  // its pixels
    double taller;
};
const AspectCase AspectCases[] = {
    {"VGA256.PCX", 256, 64, 1.2},  // 320x200: 5:6 pixels
    {"CGA2.PCX", 160, 96, 2.4},    // 640x200: 5:12
    {"VGA16.PCX", 192, 96, 1.0},   // 640x480: square
};
TEST_F(ShowRun, SamplesShowAtTheirModesAspect) {
    for (const AspectCase& c : AspectCases) {
        ASSERT_TRUE(CopySample(Folder, c.sample));
        ASSERT_TRUE(StartSession(Folder, {.arguments = {"-n", "-s", c.sample}}));
        ASSERT_TRUE(WaitForExit());
        EXPECT_EQ(SessionExitCode(), 0) << c.sample;
        int top = 1, columns = 0, rows = 0;
        while (top <= 25 && !PictureCell(top, 1)) ++top;
        while (PictureCell(top + rows, 1)) ++rows;
        while (PictureCell(top, 1 + columns)) ++columns;
        ASSERT_GT(columns, 0) << c.sample << TerminalDump();
        double taller = (double(rows) * 2 / columns) / (double(c.height) / c.width);  // a cell is twice as tall as wide
        EXPECT_NEAR(taller, c.taller, c.taller * 0.03) << c.sample << ": " << columns << "x" << rows << " cells";
        EndSession();
    }
}

// A picture the decoder refuses shows nothing, and the terminal is not asked for it; a damaged
// one shows what decoded and black below. Each is told on standard error as --check tells it.
// The cut picture, 20x200 of 320x200's 5:6 pixels, fills the 23 rows.
TEST_F(ShowRun, ShowsWhatDecoded) {
    std::vector<uint8_t> cut = MakePcx(MakeSource(20, 200, 8, 1), {.runs = RunStyle::Pairs});
    cut.resize(PcxHeaderSize + 40 * 56 + 7);  // ends in row 57
    std::vector<uint8_t> odd = MakePcx(MakeSource(8, 4, 2, 2), {});
    for (auto& [name, bytes] : {std::pair {"CUT.PCX", cut}, {"ODD.PCX", odd}}) {
        std::ofstream out(Folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ColourTerm set("truecolor");
    std::string errors = Folder + ".errors";
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"-n", "-s", "ODD", "CUT"}, .error_path = errors}));
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(SessionExitCode(), 1);
    EXPECT_EQ(FileBytes(errors), "hdrvue: ODD.PCX: not decoded: 2 bits x 2 planes\n"
                                 "hdrvue: CUT.PCX: damaged: data ends at row 57 of 200\n");
    std::remove(errors.c_str());
    size_t first_query = ProgramOutput.find("\x1b[c");
    EXPECT_NE(ProgramOutput.find("==> CUT.PCX <=="), std::string::npos);
    EXPECT_GT(first_query, ProgramOutput.find("==> CUT.PCX <==")) << "asked for the refused picture";
    int rows = 0;
    while (PictureCell(24 - rows, 1)) ++rows;
    EXPECT_EQ(rows, 23) << TerminalDump();
    EXPECT_EQ(TerminalHalves(24, 1), (std::pair {0, 0})) << "the rows not decoded are black";
}

// A picture whose pixels would not fit in the memory the run may take is shown all the same, its
// rows scaled as they are decoded: 16384 x 16384 pixels of grey 32 (no palette follows them),
// 768 MB at three bytes a pixel, under a limit of 256 MB of address space, fill the 23 rows as 46
// columns of that grey. The sanitizers' own memory does not fit in such a limit.
TEST_F(ShowRun, PixelsLargerThanTheMemoryAreShown) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers take more address space than the limit";
#endif
    std::vector<uint8_t> huge = MakePcx(SolidSource(63, 1, 8, 1, 0x20), {});
    huge.resize(PcxHeaderSize);
    for (size_t at : {8, 10}) PutWord(huge, at, 16383);  // the lower right corner
    PutWord(huge, 66, 16384);                           // bytes per line
    std::vector<uint8_t> line;
    for (int run = 0; run < 16384 / 63; ++run) line.insert(line.end(), {0xFF, 0x20});  // 63 pixels of 0x20
    line.insert(line.end(), {uint8_t(0xC0 | 16384 % 63), 0x20});
    for (int row = 0; row < 16384; ++row) huge.insert(huge.end(), line.begin(), line.end());
    std::ofstream(Folder + "/HUGE.PCX", std::ios::binary).write(reinterpret_cast<const char*>(huge.data()), std::streamsize(huge.size()));
    ColourTerm set("truecolor");
    std::string errors = Folder + ".errors";
    ASSERT_TRUE(StartSession(Folder, {.arguments = {"-n", "-s", "HUGE"}, .error_path = errors, .address_space = 256 << 20}));
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(SessionExitCode(), 0);
    EXPECT_EQ(FileBytes(errors), "");
    std::remove(errors.c_str());
    int top = 1, columns = 0, rows = 0;
    while (top <= 25 && !PictureCell(top, 1)) ++top;
    while (PictureCell(top + rows, 1)) ++rows;
    while (PictureCell(top, 1 + columns)) ++columns;
    EXPECT_EQ(rows, 23) << TerminalDump();
    EXPECT_EQ(columns, 46) << TerminalDump();
    EXPECT_EQ(TerminalHalves(top, 1), (std::pair {0x202020, 0x202020})) << "grey 32 is not grey 32";
}

// Standard output no terminal, or --show with --json or --csv: a usage error, nothing on standard output.
TEST_F(ShowRun, NeedsATerminalAndNoJson) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    const std::pair<std::vector<std::string>, const char*> Cases[] = {
        {{"-s", "VGA256"}, "hdrvue: '--show' needs standard output to be a terminal\n"},
        {{"-n", "-j", "--show", "VGA256"}, "hdrvue: '--show' draws pictures among the output, which '--json' keeps to JSON\n"},
        {{"-n", "--show", "--csv", "VGA256"}, "hdrvue: '--show' draws pictures among the output, which '--csv' keeps to CSV\n"},
    };
    for (const auto& [arguments, said] : Cases) {
        Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.exit_code, 2) << said;
        EXPECT_EQ(outcome.out, "") << said;
        EXPECT_EQ(outcome.err, std::string(said) + "Try 'hdrvue --help' for more information.\n");
    }
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"VGA256.PCX"}) << "no report written";
}

// A terminal that cannot move its cursor is refused as the screen is: exit 1, one line on
// standard error, and not a byte sent to the terminal.
TEST_F(ShowRun, RefusesATerminalThatCannotShowIt) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    const std::pair<const char*, const char*> Terms[] = {
        {"dumb", "(TERM is \"dumb\")"}, {"", "(TERM is \"\")"}, {nullptr, "(TERM is not set)"}};
    for (auto [term, said] : Terms) {
        std::string errors = Folder + ".errors";
        ASSERT_TRUE(StartSession(Folder, {.arguments = {"-s", "VGA256"}, .term = term, .error_path = errors}));
        ASSERT_TRUE(WaitForExit());
        EXPECT_EQ(SessionExitCode(), 1) << said;
        EXPECT_EQ(ProgramOutput, "") << said;
        EXPECT_EQ(FileBytes(errors), std::string("hdrvue: needs a terminal that can show a text screen ") + said + "\n");
        std::remove(errors.c_str());
        EndSession();
    }
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"VGA256.PCX"}) << "no report written";
}

}  // namespace
