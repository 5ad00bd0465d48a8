// The picture behind the header on the command line, as a script meets it: the built hdrvue run
// with --check and --png on pictures of the decoder tests' generator in a folder of real files,
// then its exit code, both streams and the folder checked; each PNG read back by Pillow and
// compared with the decoder's own pixels.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "picture/pcx_generator.h"
#include "picture/pcx_picture.h"
#include "support/command_line_run.h"
#include "support/faults.h"
#include "support/programs.h"
#include "support/pty_session.h"
#include "support/scratch.h"

namespace {


class PictureRun : public CommandLineRun {
protected:
    bool Put(const std::string& name, const std::vector<uint8_t>& bytes) { return PutFileBytes(Folder + "/" + name, bytes); }
};

std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

PcxOptions WithVgaPalette() { return {.after_raster = VgaPalette()}; }

// The 256-colour palette right after the raster, and junk after it, so that the file does not end
// with it.
PcxOptions WithPaletteBeforeJunk() {
    PcxOptions options {.after_raster = VgaPalette()};
    std::vector<uint8_t> junk = Junk(300);
    options.after_raster.insert(options.after_raster.end(), junk.begin(), junk.end());
    return options;
}

PcxOptions WithTriples() {
    PcxOptions options;
    options.palette = DistinctTriples();
    return options;
}

// 200 lines of 20 bytes, each byte a pair, cut after 56 lines and a piece of the 57th.
std::vector<uint8_t> CutAtRow57() {
    std::vector<uint8_t> file = MakePcx(MakeSource(20, 200, 8, 1), {.runs = RunStyle::Pairs});
    file.resize(PcxHeaderSize + 40 * 56 + 7);
    return file;
}

// --check: the report's eleven lines as without it, one line more, and the report file still the
// eleven lines. A damaged picture, or one the decoder refuses, is also told on standard error
// and fails the run; a finding that is no damage does not.
struct CheckCase {
    const char* name;
    std::vector<uint8_t> file;
    std::string line;   // after the eleven
    std::string error;  // on standard error, "" when the picture is intact
};
void PrintTo(const CheckCase& check, std::ostream* out) { *out << check.name; }

const CheckCase CheckCases[] = {
    {"VgaColours", MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette()), "Picture: 30x6, 256 colours, pixels 1:1, valid", ""},
    {"TwoColours", MakePcx(MakeSource(21, 5, 1, 1), WithTriples()), "Picture: 21x5, 2 colours, pixels 1:1, valid", ""},
    {"CgaRule", MakePcx(MakeSource(11, 4, 2, 1), {}), "Picture: 11x4, 4 colours, pixels 1:1, valid", ""},
    {"Rgb", MakePcx(MakeSource(17, 3, 8, 3), {}), "Picture: 17x3, RGB, pixels 1:1, valid", ""},
    // a layout of other writers', which the format's description does not list
    {"Rgba", MakePcx(MakeSource(17, 3, 8, 4), {}), "Picture: 17x3, RGBA, pixels 1:1, well-formed: unlisted-layout", ""},
    // greys for a 256-colour picture without its palette, and runs across lines: rules broken, no damage
    {"OddButWhole", MakePcx(SolidSource(30, 6, 8, 1, 7), {.runs = RunStyle::OneStream}),
     "Picture: 30x6, 256 colours, pixels 1:1, well-formed: greys-without-palette, run-crosses-line", ""},
    {"DataEnds", CutAtRow57(), "Picture: damaged: data ends at row 57 of 200",
     "hdrvue: PIC.PCX: damaged: data ends at row 57 of 200\n"},
    {"UnknownLayout", MakePcx(MakeSource(8, 4, 2, 2), {}), "Picture: not a picture: 2 bits x 2 planes",
     "hdrvue: PIC.PCX: not decoded: 2 bits x 2 planes\n"},
    {"HugeHeader", HugeClaim(), "Picture: not a picture: the data cannot hold 65535x65535 pixels",
     "hdrvue: PIC.PCX: not decoded: the data cannot hold 65535x65535 pixels\n"},
};

class CheckRun : public PictureRun, public testing::WithParamInterface<CheckCase> {};

TEST_P(CheckRun, AddsOneLineAndKeepsTheReport) {
    const CheckCase& check = GetParam();
    ASSERT_TRUE(Put("PIC.PCX", check.file));
    Outcome plain = Run({"-n", "PIC"});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    Outcome checked = Run({"-c", "PIC"});
    EXPECT_EQ(checked.out, plain.out + check.line + "\n");
    EXPECT_EQ(checked.err, check.error);
    EXPECT_EQ(checked.exit_code, check.error.empty() ? 0 : 1);
    EXPECT_EQ(FileBytes(Folder + "/PIC.RPT"), WithCrLf(plain.out));
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"PIC.PCX", "PIC.RPT"}));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CheckRun, testing::ValuesIn(CheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

std::string JqOf(const std::string& json, const std::string& filter) {
    std::string out = json + ".jq", err = json + ".jqerr";
    EXPECT_EQ(RunProgram({"jq", "-c", filter, json}, out, err), 0) << FileBytes(err);
    std::string text = FileBytes(out);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return text;
}

// The JSON's objects gain what the decode found, under the names the fields have everywhere;
// without --check they are as they were.
TEST_F(PictureRun, JsonGainsThePicturesFields) {
    ASSERT_TRUE(Put("VGA.PCX", MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette())));
    ASSERT_TRUE(Put("CUT.PCX", CutAtRow57()));
    ASSERT_TRUE(Put("ODD.PCX", MakePcx(MakeSource(8, 4, 2, 2), {})));
    Outcome checked = Run({"-n", "-j", "-c", "VGA", "CUT", "ODD"});
    EXPECT_EQ(checked.exit_code, 1);
    EXPECT_EQ(checked.err, "hdrvue: CUT.PCX: damaged: data ends at row 57 of 200\n"
                           "hdrvue: ODD.PCX: not decoded: 2 bits x 2 planes\n");
    EXPECT_EQ(JqOf(Folder + ".out", ".[] | {width, height, layout, palette_kind, colours, findings, intact, png}"),
              "{\"width\":30,\"height\":6,\"layout\":\"8 bits x 1 plane\",\"palette_kind\":\"256-colour palette\","
              "\"colours\":256,\"findings\":[],\"intact\":true,\"png\":null}\n"
              "{\"width\":20,\"height\":200,\"layout\":\"8 bits x 1 plane\",\"palette_kind\":\"greys\",\"colours\":256,"
              "\"findings\":[{\"code\":\"greys-without-palette\",\"text\":\"no 256-colour palette\",\"damage\":false},"
              "{\"code\":\"truncated\",\"text\":\"data ends at row 57 of 200\",\"damage\":true}],\"intact\":false,\"png\":null}\n"
              "{\"width\":null,\"height\":null,\"layout\":\"2 bits x 2 planes\",\"palette_kind\":null,\"colours\":null,"
              "\"findings\":[{\"code\":\"unknown-layout\",\"text\":\"2 bits x 2 planes\",\"damage\":false}],\"intact\":false,"
              "\"png\":null}\n");
    Outcome plain = Run({"-n", "-j", "VGA", "CUT", "ODD"});
    EXPECT_EQ(plain.exit_code, 0);
    EXPECT_EQ(JqOf(Folder + ".out", "[.[] | has(\"width\") or has(\"intact\") or has(\"png\")] | any"), "false\n");
}

// With --png alone the objects hold the same fields, and the PNG's name or why it was not written.
TEST_F(PictureRun, JsonNamesThePngWritten) {
    ASSERT_TRUE(Put("VGA.PCX", MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette())));
    ASSERT_TRUE(Put("RO.PCX", MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette())));
    ASSERT_TRUE(std::ofstream(Folder + "/RO.PNG") << "old");
    ASSERT_EQ(chmod((Folder + "/RO.PNG").c_str(), 0444), 0);
    Outcome outcome = Run({"-j", "-p", "VGA", "RO"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "hdrvue: RO.PNG: not written: read-only file\n");
    EXPECT_EQ(JqOf(Folder + ".out", ".[] | {intact, png, png_error}"),
              "{\"intact\":true,\"png\":\"VGA.PNG\",\"png_error\":null}\n"
              "{\"intact\":true,\"png\":null,\"png_error\":\"not written: read-only file\"}\n");
}

// What the decoder makes of a file: its pixels row after row, and its colours in picture.
std::vector<uint8_t> DecodedPixels(const std::vector<uint8_t>& file, PcxPicture& picture) {
    EXPECT_EQ(OpenPcxPicture(file.data(), file.size(), picture), "");
    std::vector<uint8_t> pixels, row(size_t(picture.width) * picture.channels);
    while (DecodePcxRow(picture, row.data())) pixels.insert(pixels.end(), row.begin(), row.end());
    return pixels;
}

// The options with the screen a header names in h_res and v_res.
PcxOptions OnScreen(PcxOptions options, uint16_t h_res, uint16_t v_res) {
    options.h_res = h_res;
    options.v_res = v_res;
    return options;
}

// --png: each layout's PNG, as Pillow reads it, holds the decoder's pixels (indices with the
// palette, or RGB and RGBA) and, in its pHYs, the pixel of the screen it was made on: only where
// it was made on it (a layout of that screen, no larger, and filling it or naming it as h_res x
// v_res), else none, the pixels square.
struct PngCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* mode;                  // as Pillow names it
    unsigned aspect_x, aspect_y;       // pHYs: pixels a unit across and down; 0 0 for no chunk
};
void PrintTo(const PngCase& png, std::ostream* out) { *out << png.name; }

const PngCase PngCases[] = {
    // CGA 640x200: a pixel 5 wide for 12 high
    {"TwoColours", MakePcx(MakeSource(21, 5, 1, 1), OnScreen(WithTriples(), 640, 200)), "P", 12, 5},
    {"CgaFour", MakePcx(MakeSource(11, 4, 2, 1), OnScreen({}, 320, 200)), "P", 6, 5},  // CGA 320x200
    {"EightColours", MakePcx(MakeSource(9, 4, 1, 3), WithTriples()), "P", 0, 0},  // no mode guessed
    {"EgaLow", MakePcx(MakeSource(13, 4, 4, 1), OnScreen(WithTriples(), 320, 200)), "P", 6, 5},
    // 480 lines: VGA's 640x480, whose pixels are square; 350: EGA's 640x350
    {"VgaSixteen", MakePcx(MakeSource(13, 4, 1, 4), OnScreen(WithTriples(), 640, 480)), "P", 0, 0},
    {"EgaHigh", MakePcx(MakeSource(13, 4, 1, 4), OnScreen(WithTriples(), 640, 350)), "P", 48, 35},
    // 720 across: Hercules' 720x348
    {"Hercules", MakePcx(MakeSource(21, 5, 1, 1), OnScreen(WithTriples(), 720, 348)), "P", 45, 29},
    {"VgaColours", MakePcx(MakeSource(30, 6, 8, 1), OnScreen(WithVgaPalette(), 320, 200)), "P", 6, 5},
    // a picture that fills the screen was made on it, whatever the header names
    {"FullVgaScreen", MakePcx(MakeSource(320, 200, 8, 1), WithVgaPalette()), "P", 6, 5},
    // a 160x96 sprite whose header names the CGA's 640x200
    {"CgaSprite", MakePcx(MakeSource(160, 96, 1, 1), OnScreen(WithTriples(), 640, 200)), "P", 12, 5},
    // pictures no such screen showed: square
    {"Rgb", MakePcx(MakeSource(17, 3, 8, 3), OnScreen({}, 320, 200)), "RGB", 0, 0},  // 24-bit is no display mode
    {"Photo", MakePcx(MakeSource(300, 225, 8, 3), OnScreen({}, 72, 72)), "RGB", 0, 0},
    {"Rgba", MakePcx(MakeSource(330, 2, 8, 4), {}), "RGBA", 0, 0},
    {"Mono640x480", MakePcx(MakeSource(640, 480, 1, 1), OnScreen(WithTriples(), 640, 480)), "P", 0, 0},  // larger than 640x200
    {"TextureAt300Dpi", MakePcx(MakeSource(48, 48, 8, 1), OnScreen(WithVgaPalette(), 300, 300)), "P", 0, 0},
    // a raster of more bytes than a read's window, passed for the palette after it, then read again
    {"PaletteBeforeJunk", MakePcx(MakeSource(800, 600, 8, 1), WithPaletteBeforeJunk()), "P", 0, 0},
};

class PngRun : public PictureRun, public testing::WithParamInterface<PngCase> {};

TEST_P(PngRun, ReadsBackAsDecoded) {
    const PngCase& png = GetParam();
    ASSERT_TRUE(Put("PIC.PCX", png.file));
    Outcome outcome = Run({"--png", "PIC"});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"PIC.PCX", "PIC.PNG", "PIC.RPT"}));
    PcxPicture picture;
    std::vector<uint8_t> pixels = DecodedPixels(png.file, picture);
    std::string failure;
    PillowPng back = ReadWithPillow(Folder + "/PIC.PNG", failure);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(back.mode, png.mode);
    EXPECT_EQ(back.width, picture.width);
    EXPECT_EQ(back.height, picture.height);
    EXPECT_EQ(back.aspect_x, png.aspect_x);
    EXPECT_EQ(back.aspect_y, png.aspect_y);
    EXPECT_TRUE(back.pixels == pixels) << "the PNG's pixels differ from the decode";
    if (picture.channels != 1) return;
    ASSERT_GE(back.palette.size(), picture.colours * 3);
    EXPECT_TRUE(std::equal(back.palette.begin(), back.palette.begin() + picture.colours * 3, &picture.palette[0][0]))
        << "the PNG's palette differs from the picture's";
}

INSTANTIATE_TEST_SUITE_P(CommandLine, PngRun, testing::ValuesIn(PngCases),
                         [](const testing::TestParamInfo<PngCase>& info) { return info.param.name; });

// --png-square writes each pixel as the smallest block of square ones within 4% of its shape,
// with no pHYs, so that a viewer that honours none shows the picture as its screen did; a
// picture of square pixels is written as it is.
TEST_F(PictureRun, PngSquareWritesBlocksInThePixelsShape) {
    const struct { const char* name; std::vector<uint8_t> file; unsigned width, height; } Cases[] = {
        {"VGA.PCX", MakePcx(MakeSource(320, 200, 8, 1), WithVgaPalette()), 1600, 1200},  // 5:6 as 5x6
        {"CGA.PCX", MakePcx(MakeSource(160, 96, 1, 1), OnScreen(WithTriples(), 640, 200)), 480, 672},  // 5:12 as 3x7
        {"RGB.PCX", MakePcx(MakeSource(17, 3, 8, 3), {}), 17, 3},  // square: as it is
    };
    for (const auto& c : Cases) {
        ASSERT_TRUE(Put(c.name, c.file));
        Outcome outcome = Run({"--png-square", c.name});
        ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
        std::string png = Folder + "/" + std::string(c.name).substr(0, 3) + ".PNG", failure;
        PillowPng back = ReadWithPillow(png, failure);
        ASSERT_EQ(failure, "") << c.name;
        EXPECT_EQ(back.width, c.width) << c.name;
        EXPECT_EQ(back.height, c.height) << c.name;
        EXPECT_EQ(back.aspect_x, 0u) << c.name << ": square pixels take no pHYs";
    }
    EXPECT_EQ(Run({"-n", "--png-square", "VGA"}).err,
              "hdrvue: '--png-square' writes files, which '--no-write' forbids\nTry 'hdrvue --help' for more information.\n");
}

// A damaged picture's PNG holds the rows decoded and colour 0 below them, and the damage is told.
TEST_F(PictureRun, DamagedPictureIsWrittenAsFarAsItDecoded) {
    std::vector<uint8_t> file = CutAtRow57();
    ASSERT_TRUE(Put("CUT.PCX", file));
    Outcome outcome = Run({"-p", "-c", "CUT"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "hdrvue: CUT.PCX: damaged: data ends at row 57 of 200\n");
    PcxPicture picture;
    OpenPcxPicture(file.data(), file.size(), picture);
    std::vector<uint8_t> pixels, row(picture.width);
    while (DecodePcxRow(picture, row.data())) pixels.insert(pixels.end(), row.begin(), row.end());
    ASSERT_EQ(pixels.size(), size_t(20) * 56);
    pixels.resize(size_t(20) * 200, 0);
    std::string failure;
    PillowPng back = ReadWithPillow(Folder + "/CUT.PNG", failure);
    ASSERT_EQ(failure, "");
    EXPECT_EQ(back.height, 200u);
    EXPECT_TRUE(back.pixels == pixels) << "the rows decoded, then colour 0";
}

// The PNG takes its place as the report does: beside the picture in the case of its extension,
// under the name of a file that differs from it only in case, and never through a link, over
// a folder, a read-only file or the picture itself; what stood there is kept when it is refused.
enum class InTheWay { Nothing, OldFile, ReadOnlyFile, Link, Folder };
struct PlaceCase {
    const char* name;
    std::string picture;   // a picture of the generator under this name, and named so
    std::string occupied;  // what stands where the PNG would go
    InTheWay way;
    std::string png;       // the PNG's name as written; "" when it is refused
    std::string error;
    std::vector<std::string> listing;  // the folder afterwards
};
void PrintTo(const PlaceCase& place, std::ostream* out) { *out << place.name; }

const PlaceCase PlaceCases[] = {
    {"SmallLetters", "vga.pcx", "", InTheWay::Nothing, "vga.png", "", {"vga.pcx", "vga.png", "vga.rpt"}},
    {"ReplacesAnOldOne", "VGA.PCX", "VGA.PNG", InTheWay::OldFile, "VGA.PNG", "", {"VGA.PCX", "VGA.PNG", "VGA.RPT"}},
    {"CaseVariantIsThePng", "VGA.PCX", "Vga.Png", InTheWay::OldFile, "Vga.Png", "", {"VGA.PCX", "VGA.RPT", "Vga.Png"}},
    {"ReadOnly", "VGA.PCX", "VGA.PNG", InTheWay::ReadOnlyFile, "", "hdrvue: VGA.PNG: not written: read-only file\n",
     {"VGA.PCX", "VGA.PNG", "VGA.RPT"}},
    {"Link", "VGA.PCX", "VGA.PNG", InTheWay::Link, "", "hdrvue: VGA.PNG: not written: symbolic link\n",
     {"VGA.PCX", "VGA.PNG -> target", "VGA.RPT", "target"}},
    {"Folder", "VGA.PCX", "VGA.PNG", InTheWay::Folder, "", "hdrvue: VGA.PNG: not written: not a regular file\n",
     {"VGA.PCX", "VGA.PNG", "VGA.RPT"}},
    {"ThePictureItself", "VGA.PNG", "", InTheWay::Nothing, "", "hdrvue: VGA.PNG: not written: it is the picture itself\n",
     {"VGA.PNG", "VGA.RPT"}},
};

class PlaceRun : public PictureRun, public testing::WithParamInterface<PlaceCase> {
protected:
    // What stands in the way; the file whose bytes must stay "old" when the PNG is refused.
    std::string Occupy(const PlaceCase& place) {
        std::string path = Folder + "/" + place.occupied;
        switch (place.way) {
        case InTheWay::Nothing: return "";
        case InTheWay::OldFile: std::ofstream(path) << "old"; return path;
        case InTheWay::ReadOnlyFile: std::ofstream(path) << "old"; chmod(path.c_str(), 0444); return path;
        case InTheWay::Link:
            std::ofstream(Folder + "/target") << "old";
            std::filesystem::create_symlink("target", path);
            return Folder + "/target";
        case InTheWay::Folder: std::filesystem::create_directory(path); return "";
        }
        return "";
    }
};

TEST_P(PlaceRun, ReplacesAsTheReportDoes) {
    const PlaceCase& place = GetParam();
    std::vector<uint8_t> file = MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette());
    ASSERT_TRUE(Put(place.picture, file));
    std::string kept = Occupy(place);
    Outcome outcome = Run({"-p", place.picture});
    EXPECT_EQ(outcome.err, place.error);
    EXPECT_EQ(outcome.exit_code, place.error.empty() ? 0 : 1);
    EXPECT_EQ(FolderListing(Folder), place.listing);
    EXPECT_EQ(FileBytes(Folder + "/" + place.picture), AsText(file));
    if (!place.png.empty()) {
        EXPECT_EQ(FileBytes(Folder + "/" + place.png).substr(0, 8), "\x89PNG\r\n\x1a\n");
    } else if (!kept.empty()) {
        EXPECT_EQ(FileBytes(kept), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, PlaceRun, testing::ValuesIn(PlaceCases),
                         [](const testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

// A file-size limit fails the PNG's write: the run is not killed by it, and the old PNG stays
// whole, with no part of the new one left behind.
TEST_F(PictureRun, FailedWriteKeepsTheOldPng) {
    SourcePicture noise = MakeSource(400, 300, 8, 3);
    std::mt19937 random(31);
    for (uint8_t& byte : noise.pixels) byte = uint8_t(random());  // no PNG holds it in 4000 bytes
    ASSERT_TRUE(Put("BIG.PCX", MakePcx(noise, {})));
    ASSERT_TRUE(std::ofstream(Folder + "/BIG.PNG") << "old");
    rlimit own {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &own), 0);
    rlimit limited {4000, own.rlim_max};  // room for the report and the lines, not for the PNG
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    Outcome outcome = Run({"-p", "BIG"});
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &own), 0);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "hdrvue: BIG.PNG: not written: File too large\n");
    EXPECT_TRUE(FileBytes(Folder + "/BIG.PNG") == "old") << "the old PNG was replaced";
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"BIG.PCX", "BIG.PNG", "BIG.RPT"}));
}

// A report is written in one write, its eleven lines and their line ends together, and so is
// each report of a run.
TEST_F(PictureRun, ReportIsOneWrite) {
    if (!OnPath("strace")) GTEST_SKIP() << "strace is not installed";
    std::string trace_path = Folder + ".trace";
    std::vector<std::string> arguments = {"strace", "-e", "trace=write", "-s", "0", "-o", trace_path, "-E",
                                          "ASAN_OPTIONS=detect_leaks=0", HDRVUE_PROGRAM};
    for (const char* name : {"A.PCX", "B.PCX"}) {
        ASSERT_TRUE(Put(name, MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette())));
        arguments.push_back(Folder + "/" + name);
    }
    ASSERT_EQ(RunProgram(arguments, "/dev/null", Folder + ".err"), 0) << FileBytes(Folder + ".err");
    std::istringstream trace(FileBytes(trace_path));
    std::remove(trace_path.c_str());
    size_t report_bytes = FileBytes(Folder + "/A.RPT").size(), report_writes = 0;
    for (std::string line; std::getline(trace, line);) {
        if (!line.starts_with("write(") || line.starts_with("write(1,") || line.starts_with("write(2,")) continue;
        EXPECT_NE(line.find(", " + std::to_string(report_bytes) + ")"), std::string::npos) << line;
        report_writes++;
    }
    EXPECT_EQ(report_writes, 2u) << "a write a report";
}

// A picture is decoded in the memory of a window of its file and a line, whatever its size: a
// 16384x16384 picture in a (sparse) gigabyte is checked under a limit of 256 MB of address space,
// in which its file's bytes could not be held, and so is a small picture with such a gigabyte
// behind it, read only as far as its header can use. The sanitizers' own memory does not fit in
// such a limit.
TEST_F(PictureRun, PictureLargerThanTheMemoryIsDecoded) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers take more address space than the limit";
#endif
    std::vector<uint8_t> small = MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette());
    std::vector<uint8_t> huge = small;
    for (size_t at : {8, 10}) huge[at] = 0xFF, huge[at + 1] = 0x3F;  // x_max and y_max 16383
    huge[66] = 0x00, huge[67] = 0x40;                                // 16384 bytes a line
    for (auto [name, bytes] : {std::pair {"HUGE.PCX", huge}, {"SMALL.PCX", small}}) {
        ASSERT_TRUE(Put(name, bytes));
        ASSERT_EQ(truncate((Folder + "/" + name).c_str(), off_t(1) << 30), 0);  // a sparse gigabyte
    }
    std::vector<std::string> arguments = {"prlimit", "--as=268435456", HDRVUE_PROGRAM, "-n", "-c", Folder + "/HUGE.PCX",
                                          Folder + "/SMALL.PCX"};
    int exit_code = RunProgram(arguments, Folder + ".out", Folder + ".err");
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(FileBytes(Folder + ".err"), "");
    std::string out = FileBytes(Folder + ".out");
    // HUGE's raster is its first 256 MB of zeros, with no palette after it, and the zeros after it
    // are data where none belongs
    EXPECT_NE(out.find("Picture: 16384x16384, 256 colours, pixels 1:1, well-formed: greys-without-palette, data-after-raster\n"),
              std::string::npos) << out;
    // the zeros after SMALL's raster and palette too
    EXPECT_NE(out.find("Picture: 30x6, 256 colours, pixels 1:1, well-formed: data-after-palette\n"), std::string::npos) << out;
}

// --palette decodes every picture in the colours named: the PNG has them, JSON says so, and a
// picture whose layout the kind does not fit is not decoded, the run ending as a usage error
// with the other pictures done. A kind the option does not know is a usage error at once.
TEST_F(PictureRun, PaletteOverridesEachPicturesColours) {
    ASSERT_TRUE(Put("CGA.PCX", MakePcx(MakeSource(11, 4, 2, 1), WithTriples())));
    ASSERT_TRUE(Put("VGA.PCX", MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette())));
    Outcome outcome = Run({"-j", "-p", "--palette", "cga1-bright:1", "CGA", "VGA"});
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.err, "hdrvue: VGA.PCX: not decoded: cga1-bright is for 2-bit pictures, not 8 bits x 1 plane\n");
    EXPECT_EQ(JqOf(Folder + ".out", ".[] | [.palette_kind, .png]"), "[\"overridden\",\"CGA.PNG\"]\n[null,null]\n");
    std::string failure;
    PillowPng back = ReadWithPillow(Folder + "/CGA.PNG", failure);
    ASSERT_EQ(failure, "");
    const std::vector<uint8_t> blue_and_bright_palette_one = {0, 0, 170, 85, 255, 255, 255, 85, 255, 255, 255, 255};
    EXPECT_EQ(std::vector<uint8_t>(back.palette.begin(), back.palette.begin() + 12), blue_and_bright_palette_one);
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"-c", "--palette", "cga2", "CGA"}, "hdrvue: --palette: unknown palette kind 'cga2'"},
        {{"-c", "--palette", "ega:3", "CGA"}, "hdrvue: --palette: ega takes no background\n"},
        {{"-c", "--palette", "cga0:16", "CGA"}, "hdrvue: --palette: the background of cga0 is 0..15, not '16'\n"},
        {{"--palette", "cga0", "CGA"}, "hdrvue: '--palette' colours what '--check', '--png' or '--show' decode\n"},
    };
    for (const auto& [arguments, said] : refused) {
        Outcome usage = Run(arguments);
        EXPECT_EQ(usage.exit_code, 2) << said;
        EXPECT_TRUE(usage.err.starts_with(said)) << usage.err;
        EXPECT_EQ(usage.out, "") << said;
    }
}

// Standard input is read as far as its header can use, and not at all past a first byte that no
// picture has: an endless input ends, with what it is said of it.
TEST_F(PictureRun, EndlessInputIsReadAsFarAsAPictureCanUse) {
    std::vector<uint8_t> header = MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette());
    header.resize(128);
    ASSERT_TRUE(Put("HEAD.PCX", header));
    const std::string hdrvue = std::string("'") + HDRVUE_PROGRAM + "' -n -c - 2>&1 >/dev/null; echo $?";
    const std::pair<std::string, std::string> runs[] = {
        {"< /dev/zero " + hdrvue, "hdrvue: -: not a PCX picture (first byte 0)\n1\n"},
        {"yes | " + hdrvue, "hdrvue: -: not a PCX picture (first byte 121)\n1\n"},
        {"cat HEAD.PCX /dev/zero | " + hdrvue, "0\n"},  // a picture of zeros, and no palette after it
    };
    for (const auto& [command, said] : runs) EXPECT_EQ(ShellOutput(Folder, command), said) << command;
}

// Standard input is checked as a file is; it has no folder, so no PNG is written of it.
TEST_F(PictureRun, StandardInputIsCheckedAndNotWritten) {
    std::vector<uint8_t> file = MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette());
    ASSERT_TRUE(Put("PIC.PCX", file));
    Outcome plain = Run({"-n", "PIC"});
    Outcome piped = Run({"-c", "-p", "-"}, "", AsText(file));
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_EQ(piped.out, plain.out + "Picture: 30x6, 256 colours, pixels 1:1, valid\n");
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"PIC.PCX"});
}

// Standard input from a pipe is decoded from a copy with no name in the temporary folder, the
// raster read twice where the 256-colour palette follows it before junk: as the file is, and
// nothing is left in the folder, also where its file system makes no unnamed files. Where no copy
// can be made, the read fails with the reason.
TEST_F(PictureRun, PipedPictureIsDecodedFromACopyThatLeavesNothing) {
    ASSERT_TRUE(Put("PIC.PCX", MakePcx(MakeSource(20, 6, 8, 1), WithPaletteBeforeJunk())));
    std::filesystem::create_directory(Folder + "/spool");
    const std::string piped = std::string("cat PIC.PCX | TMPDIR=spool '") + HDRVUE_PROGRAM + "' -n -c - 2>&1 | tail -1; ls -A spool";
    const std::string line = "Picture: 20x6, 256 colours, pixels 1:1, well-formed: data-after-palette\n";
    EXPECT_EQ(ShellOutput(Folder, piped), line);
    PreloadFault(NoUnnamedFiles, Folder + ".told");
    EXPECT_EQ(ShellOutput(Folder, piped), line);
    ForgetFaults();
    EXPECT_TRUE(std::filesystem::exists(Folder + ".told")) << "the file system made unnamed files after all";
    std::remove((Folder + ".told").c_str());
    const std::string nowhere = std::string("cat PIC.PCX | TMPDIR=missing '") + HDRVUE_PROGRAM + "' -n -c - 2>&1 >/dev/null; echo $?";
    EXPECT_EQ(ShellOutput(Folder, nowhere), "hdrvue: -: cannot read: its copy in missing: No such file or directory\n1\n");
}

// Without --check a picture costs what it always did: open, fstat, read and close, as strace
// sees the run (the memory's own calls aside, and those on standard output); and once for the
// folder, a look at the first picture's name in the other case, which tells whether the disk
// itself ignores case.
// Each picture of a folder is looked up in the folder, held open, not by its whole path.
TEST_F(PictureRun, WithoutCheckFourSystemCallsAPicture) {
    if (!OnPath("strace")) GTEST_SKIP() << "strace is not installed";
    std::string trace_path = Folder + ".trace";
    // a leak check cannot run under a tracer: the sanitizer build's is left out
    std::vector<std::string> arguments = {"strace", "-o", trace_path, "-E", "ASAN_OPTIONS=detect_leaks=0", HDRVUE_PROGRAM, "-n"};
    for (const char* name : {"A.PCX", "B.PCX", "C.PCX"}) {
        ASSERT_TRUE(Put(name, MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette())));
        arguments.push_back(Folder + "/" + name);
    }
    ASSERT_EQ(RunProgram(arguments, "/dev/null", Folder + ".err"), 0) << FileBytes(Folder + ".err");
    std::istringstream trace(FileBytes(trace_path));
    std::remove(trace_path.c_str());
    std::vector<std::string> calls;
    bool pictures = false;  // from the first picture's open on
    for (std::string line; std::getline(trace, line);) {
        std::string call = line.substr(0, line.find('('));
        pictures = pictures || (call == "openat" && line.find("A.PCX\"") != std::string::npos);  // by its folder
        bool memory = call == "mmap" || call == "munmap" || call == "brk" || call == "mprotect" || call == "madvise";
        bool output = line.find("(1,") != std::string::npos || call.starts_with("exit") || call.starts_with("+++");
        if (!pictures || memory || output) continue;
        if (call.find("stat") != std::string::npos) call = "fstat";  // fstat, newfstatat or statx as the C library calls it
        calls.push_back(call);
        if (call == "openat") {
            EXPECT_EQ(line.find("AT_FDCWD"), std::string::npos) << "opened by its whole path: " << line;
        }
    }
    std::vector<std::string> expected;
    for (int picture = 0; picture < 3; picture++) expected.insert(expected.end(), {"openat", "fstat", "read", "close"});
    expected.insert(expected.begin() + 1, "fstat");  // the other case's look, after the open
    EXPECT_EQ(calls, expected);
}

}  // namespace
