// --thumbnail as a file manager runs it: the built hdrvue given a size, a picture of the decoder
// tests' generator (or a hostile file) and a thumbnail's name in a folder of real files; then its
// exit code, both streams, the folder, and the PNG as Pillow reads it, its pixels set beside
// Pillow's own area scaling (BOX) of the picture's full-size PNG.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/pcx_generator.h"
#include "support/command_line_run.h"
#include "support/programs.h"
#include "support/scratch.h"

namespace {

const char UsageHint[] = "Try 'hdrvue --help' for more information.\n";

class ThumbnailRun : public CommandLineRun {
protected:
    bool Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream file(Folder + "/" + name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return bool(file);
    }
    // The thumbnail as Pillow reads it; a failure is the test's.
    PillowPng Read(const std::string& name) {
        std::string failure;
        PillowPng png = ReadWithPillow(Folder + "/" + name, failure);
        EXPECT_EQ(failure, "") << name;
        std::remove((Folder + "/" + name + ".out").c_str());
        std::remove((Folder + "/" + name + ".err").c_str());
        return png;
    }
    // The picture's own PNG (hdrvue --png, in a folder of its own) scaled by Pillow's BOX filter,
    // which averages each new pixel's area: its RGB bytes.
    std::string PillowBox(const std::string& name, unsigned width, unsigned height) {
        std::string apart = Folder + "/apart";
        EXPECT_EQ(mkdir(apart.c_str(), 0755), 0);
        EXPECT_EQ(RunProgram({HDRVUE_PROGRAM, "-o", apart, "-p", Folder + "/" + name}, "/dev/null", apart + ".err"), 0);
        std::string png = apart + "/" + name.substr(0, name.size() - 4) + ".PNG", box = apart + ".box";
        const std::string script = "import sys\nfrom PIL import Image\n"
                                   "im = Image.open(sys.argv[1]).convert('RGB')\n"
                                   "sys.stdout.buffer.write(im.resize((int(sys.argv[2]), int(sys.argv[3])), Image.BOX).tobytes())\n";
        EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c", script, png, std::to_string(width), std::to_string(height)}, box,
                             apart + ".err"), 0) << FileBytes(apart + ".err");
        std::string bytes = FileBytes(box);
        RemoveScratchFolder(apart);
        std::remove(box.c_str());
        std::remove((apart + ".err").c_str());
        return bytes;
    }
};

std::string AsText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

PcxOptions WithVgaPalette() { return {.after_raster = VgaPalette()}; }

// A picture cut short: 200 lines of 20 bytes, each byte a pair, cut in the 57th.
std::vector<uint8_t> Cut() {
    std::vector<uint8_t> file = MakePcx(MakeSource(20, 200, 8, 1), {.runs = RunStyle::Pairs});
    file.resize(PcxHeaderSize + 40 * 56 + 7);
    return file;
}

// A picture whose header says it was made on a screen of 480 lines.
std::vector<uint8_t> VgaHigh(std::vector<uint8_t> file) {
    PutWord(file, 14, 480);  // v_res
    return file;
}

// The options with the CGA's 640x200 named as the header's screen.
PcxOptions OnCgaHigh(PcxOptions options) {
    options.h_res = 640;
    options.v_res = 200;
    return options;
}

// A header that ends after 100 of its 128 bytes.
std::vector<uint8_t> ShortHeader() {
    std::vector<uint8_t> file = MakePcx(MakeSource(8, 8, 8, 1), {});
    file.resize(100);
    return file;
}

// The thumbnail's size: the display's shape (the guessed mode's, from the layout and the line's
// length), no pixel lost, no side beyond SIZE.
struct ShapeCase {
    const char* name;
    std::vector<uint8_t> file;
    int size;
    unsigned width, height;
};
void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.name; }

const ShapeCase ShapeCases[] = {
    // 256 colours on a 320x200 screen: 5:6 pixels, the picture 4:3
    {"VgaLowShrunk", MakePcx(MakeSource(320, 200, 8, 1), WithVgaPalette()), 128, 128, 96},
    {"VgaLowStretchedNotShrunk", MakePcx(MakeSource(320, 200, 8, 1), WithVgaPalette()), 1024, 320, 240},
    // CGA's 640x200 in two colours, named by the header: 5:12 pixels, more than twice as tall as wide
    {"CgaHighStretched", MakePcx(MakeSource(64, 40, 1, 1), OnCgaHigh(WithTriples())), 256, 64, 96},
    {"CgaHighShrunk", MakePcx(MakeSource(64, 40, 1, 1), OnCgaHigh(WithTriples())), 48, 32, 48},
    // the same picture, its header naming no screen: square
    {"NoScreenSquare", MakePcx(MakeSource(64, 40, 1, 1), WithTriples()), 256, 64, 40},
    // a line of 400 bytes fits no mode: square pixels
    {"RgbSquare", MakePcx(MakeSource(400, 100, 8, 3), {}), 128, 128, 32},
    {"RgbaSquareKept", MakePcx(MakeSource(400, 100, 8, 4), {}), 512, 400, 100},
    // far smaller than the picture: sampled, and never less than a pixel
    {"FarSmaller", MakePcx(MakeSource(4000, 3, 8, 1), WithVgaPalette()), 100, 100, 1},
    {"SizeOne", MakePcx(MakeSource(320, 200, 4, 1), WithTriples()), 1, 1, 1},
};

class ShapeRun : public ThumbnailRun, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeRun, FitsTheSizeAtTheDisplaysShape) {
    const ShapeCase& shape = GetParam();
    ASSERT_TRUE(Put("PIC.PCX", shape.file));
    Outcome outcome = Run({"--thumbnail", std::to_string(shape.size), "PIC.PCX", "THUMB.PNG"});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"PIC.PCX", "THUMB.PNG"})) << "nothing but OUT written";
    PillowPng png = Read("THUMB.PNG");
    EXPECT_EQ(png.mode, "RGB");
    EXPECT_EQ(png.width, shape.width);
    EXPECT_EQ(png.height, shape.height);
    EXPECT_EQ(png.aspect_x, 0u) << "a thumbnail's pixels are square";
}

INSTANTIATE_TEST_SUITE_P(Thumbnail, ShapeRun, testing::ValuesIn(ShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// Each pixel of a thumbnail is the mean of the picture's pixels it covers: Pillow's BOX filter on
// the picture's own PNG says the same where each covers whole pixels (BOX weighs a pixel partly
// covered whole or not at all). 240x200 in 256 colours whose header names no screen is square,
// and 16 colours whose header says 480 lines are VGA's 640x480, square too.
TEST_F(ThumbnailRun, PixelsAreTheMeansOfTheirAreas) {
    const std::pair<std::vector<uint8_t>, std::pair<int, unsigned>> pictures[] = {
        {MakePcx(MakeSource(240, 200, 8, 1), WithVgaPalette()), {48, 40}},
        {MakePcx(MakeSource(400, 100, 8, 3), {}), {100, 25}},
        {VgaHigh(MakePcx(MakeSource(64, 40, 1, 4), WithTriples())), {32, 20}},
    };
    for (const auto& [file, size] : pictures) {
        ASSERT_TRUE(Put("PIC.PCX", file));
        Outcome outcome = Run({"--thumbnail", std::to_string(size.first), "PIC.PCX", "THUMB.PNG"});
        ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
        PillowPng png = Read("THUMB.PNG");
        ASSERT_EQ(png.width * png.height, unsigned(size.first) * size.second) << png.width << "x" << png.height;
        std::string box = PillowBox("PIC.PCX", png.width, png.height);
        ASSERT_EQ(box.size(), png.pixels.size());
        for (size_t at = 0; at < box.size(); at++)
            ASSERT_NEAR(int(png.pixels[at]), int(uint8_t(box[at])), 1) << "byte " << at << " of the RGB rows";
    }
}

// What is no picture whole gets no thumbnail, and nothing said: exit 1, and an older OUT stays as
// it was. A file that cannot be read is told in one line.
struct NoThumbnailCase {
    const char* name;
    std::vector<uint8_t> file;  // PIC.PCX
    std::string picture;        // the PICTURE named
    std::string error;          // on standard error
};
void PrintTo(const NoThumbnailCase& none, std::ostream* out) { *out << none.name; }

const std::vector<uint8_t> NotAPicture = {'h', 'e', 'l', 'l', 'o', '\n'};
const NoThumbnailCase NoThumbnailCases[] = {
    {"TextNamedPcx", NotAPicture, "PIC.PCX", ""},
    {"Empty", {}, "PIC.PCX", ""},
    {"ShortHeader", ShortHeader(), "PIC.PCX", ""},
    {"UnknownLayout", MakePcx(MakeSource(8, 4, 2, 2), {}), "PIC.PCX", ""},
    {"HugeClaim", HugeClaim(), "PIC.PCX", ""},
    {"Cut", Cut(), "PIC.PCX", ""},
    {"Missing", NotAPicture, "NONE.PCX", "hdrvue: NONE.PCX: cannot open: No such file or directory\n"},
    {"AFolder", NotAPicture, ".", "hdrvue: .: cannot open: not a regular file\n"},
};

class NoThumbnailRun : public ThumbnailRun, public testing::WithParamInterface<NoThumbnailCase> {};

TEST_P(NoThumbnailRun, ExitsWithOneAndWritesNothing) {
    const NoThumbnailCase& none = GetParam();
    ASSERT_TRUE(Put("PIC.PCX", none.file));
    ASSERT_TRUE(std::ofstream(Folder + "/THUMB.PNG") << "old");
    Outcome outcome = Run({"--thumbnail", "256", none.picture, "THUMB.PNG"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, none.error);
    EXPECT_EQ(FileBytes(Folder + "/THUMB.PNG"), "old");
    EXPECT_EQ(FileBytes(Folder + "/PIC.PCX"), AsText(none.file));
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"PIC.PCX", "THUMB.PNG"}));
}

INSTANTIATE_TEST_SUITE_P(Thumbnail, NoThumbnailRun, testing::ValuesIn(NoThumbnailCases),
                         [](const testing::TestParamInfo<NoThumbnailCase>& info) { return info.param.name; });

// OUT is replaced whole or not at all, never through a link, and never over the picture: what
// cannot be written is told in one line, and what OUT named stays as it was.
// A DCX file's thumbnail is its first page's, the same as that page's own file gives; one whose
// first page the list puts nowhere gets none, as a file that is no picture.
TEST_F(ThumbnailRun, DcxShowsItsFirstPage) {
    std::vector<uint8_t> first = MakePcx(MakeSource(64, 40, 8, 3), {}), second = MakePcx(MakeSource(40, 64, 8, 1), WithVgaPalette());
    ASSERT_TRUE(Put("FIRST.PCX", first));
    ASSERT_TRUE(Put("FAX.DCX", MakeDcx({first, second})));
    std::vector<uint8_t> lost = MakeDcx({first, second});
    PutWord(lost, DcxOffsetAt(0), 0xFFFF);  // the first page past the file's end
    ASSERT_TRUE(Put("LOST.DCX", lost));
    for (const char* name : {"FIRST.PCX", "FAX.DCX"}) {
        Outcome outcome = Run({"--thumbnail", "32", name, (std::string(name) + ".png").c_str()});
        ASSERT_EQ(outcome.exit_code, 0) << name << ": " << outcome.err;
    }
    PillowPng page = Read("FIRST.PCX.png"), dcx = Read("FAX.DCX.png");
    EXPECT_EQ(dcx.width, page.width);
    EXPECT_EQ(dcx.height, page.height);
    EXPECT_TRUE(dcx.pixels == page.pixels) << "not the first page's thumbnail";
    Outcome outcome = Run({"--thumbnail", "32", "LOST.DCX", "lost.png"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out + outcome.err, "");
    EXPECT_FALSE(std::filesystem::exists(Folder + "/lost.png"));
}

TEST_F(ThumbnailRun, OutIsNeverWrittenThroughALinkNorOverThePicture) {
    std::vector<uint8_t> picture = MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette());
    ASSERT_TRUE(Put("PIC.PCX", picture));
    ASSERT_TRUE(std::ofstream(Folder + "/target") << "old");
    ASSERT_EQ(symlink("target", (Folder + "/LINK.PNG").c_str()), 0);
    Outcome linked = Run({"--thumbnail", "128", "PIC.PCX", "LINK.PNG"});
    EXPECT_EQ(linked.exit_code, 1);
    EXPECT_EQ(linked.err, "hdrvue: LINK.PNG: not written: symbolic link\n");
    EXPECT_EQ(FileBytes(Folder + "/target"), "old");
    Outcome itself = Run({"--thumbnail", "128", "PIC.PCX", "PIC.PCX"});
    EXPECT_EQ(itself.exit_code, 1);
    EXPECT_EQ(itself.err, "hdrvue: PIC.PCX: not written: it is the picture itself\n");
    EXPECT_EQ(FileBytes(Folder + "/PIC.PCX"), AsText(picture));
    Outcome nowhere = Run({"--thumbnail", "128", "PIC.PCX", "none/T.PNG"});
    EXPECT_EQ(nowhere.exit_code, 1);
    EXPECT_EQ(nowhere.err, "hdrvue: none/T.PNG: not written: No such file or directory\n");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"LINK.PNG -> target", "PIC.PCX", "target"}));
    ASSERT_TRUE(std::ofstream(Folder + "/OLD.PNG") << "old");
    EXPECT_EQ(Run({"--thumbnail", "128", "PIC.PCX", "OLD.PNG"}).exit_code, 0);
    EXPECT_EQ(FileBytes(Folder + "/OLD.PNG").substr(0, 8), "\x89PNG\r\n\x1a\n") << "an older file is replaced";
}

// An empty OUT is the temporary of the file manager that asked, which reads it through the handle
// it made it with (XFCE's tumbler does): it is filled in place, and stays empty for no picture.
TEST_F(ThumbnailRun, EmptyOutIsFilledInPlace) {
    ASSERT_TRUE(Put("PIC.PCX", MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette())));
    ASSERT_TRUE(Put("CUT.PCX", Cut()));
    ASSERT_TRUE(Put("THUMB.PNG", {}));
    int held = open((Folder + "/THUMB.PNG").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    EXPECT_EQ(Run({"--thumbnail", "128", "CUT.PCX", "THUMB.PNG"}).exit_code, 1);
    EXPECT_EQ(FileBytes(Folder + "/THUMB.PNG"), "");
    Outcome outcome = Run({"--thumbnail", "128", "PIC.PCX", "THUMB.PNG"});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    char signature[8] = {};
    EXPECT_EQ(read(held, signature, sizeof signature), ssize_t(sizeof signature));
    close(held);
    EXPECT_EQ(std::string(signature, sizeof signature), "\x89PNG\r\n\x1a\n") << "not written where the handle reads";
    EXPECT_EQ(Read("THUMB.PNG").width, 30u);
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"CUT.PCX", "PIC.PCX", "THUMB.PNG"}));
}

// The paths are the system's as a file manager hands them: any characters, in no code page.
TEST_F(ThumbnailRun, PathsOfAnyCharacters) {
    std::string folder = Folder + "/Загрузки 下载";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(Put("Загрузки 下载/картинка.pcx", MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette())));
    Outcome outcome = Run({"--thumbnail", "128", folder + "/картинка.pcx", folder + "/миниатюра.png"});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(Read("Загрузки 下载/миниатюра.png").width, 30u);
}

// A 256-colour palette right after the raster, with more after it, in a file larger than the
// window it is read through: the picture's colours are the palette's, as with it at the end.
TEST_F(ThumbnailRun, PaletteAfterTheRasterOfALargeFile) {
    SourcePicture source = MakeSource(1500, 1000, 8, 1);
    ASSERT_TRUE(Put("END.PCX", MakePcx(source, {.encoding = 0, .after_raster = VgaPalette()})));
    std::vector<uint8_t> before_junk = VgaPalette(), junk = Junk(100);
    before_junk.insert(before_junk.end(), junk.begin(), junk.end());
    ASSERT_TRUE(Put("JUNK.PCX", MakePcx(source, {.encoding = 0, .after_raster = before_junk})));
    ASSERT_TRUE(Put("NONE.PCX", MakePcx(source, {.encoding = 0, .after_raster = junk})));
    for (const char* name : {"END", "JUNK", "NONE"}) {
        Outcome outcome = Run({"--thumbnail", "64", std::string(name) + ".PCX", std::string(name) + ".PNG"});
        EXPECT_EQ(outcome.exit_code, 0) << name << ": " << outcome.err;
    }
    PillowPng end = Read("END.PNG"), after = Read("JUNK.PNG"), greys = Read("NONE.PNG");
    EXPECT_EQ(end.width, 64u);
    EXPECT_TRUE(after.pixels == end.pixels) << "the palette before the junk was not taken";
    EXPECT_FALSE(greys.pixels == end.pixels) << "a picture without its palette is in greys";
}

// A picture whose pixels are many times the memory the run may take still gets its thumbnail:
// 16383x16383 in a sparse gigabyte of zeros, under a quarter of a gigabyte of address space.
// The sanitizers' own memory does not fit in such a limit.
TEST_F(ThumbnailRun, PictureLargerThanTheMemoryIsScaledAsItIsRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers take more address space than the limit";
#endif
    std::vector<uint8_t> huge = MakePcx(MakeSource(30, 6, 8, 1), {});
    for (size_t at : {8, 10}) PutWord(huge, at, 0x3FFE);  // x_max and y_max 16382
    PutWord(huge, 66, 16384);                             // 16384 bytes a line
    ASSERT_TRUE(Put("HUGE.PCX", huge));
    ASSERT_EQ(truncate((Folder + "/HUGE.PCX").c_str(), off_t(1) << 30), 0);
    int exit_code = RunProgram({"prlimit", "--as=268435456", HDRVUE_PROGRAM, "--thumbnail", "256", Folder + "/HUGE.PCX",
                                Folder + "/HUGE.PNG"}, Folder + ".out", Folder + ".err");
    EXPECT_EQ(exit_code, 0) << FileBytes(Folder + ".err");
    PillowPng png = Read("HUGE.PNG");
    EXPECT_EQ(png.width, 256u);
    EXPECT_EQ(png.height, 256u);
}

// A command line --thumbnail cannot run: one line saying why, the hint, exit 2, nothing done.
struct ThumbnailUsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* problem;
};
void PrintTo(const ThumbnailUsageCase& usage, std::ostream* out) { *out << usage.name; }

const ThumbnailUsageCase ThumbnailUsageCases[] = {
    {"SizeZero", {"--thumbnail", "0", "PIC.PCX", "T.PNG"}, "hdrvue: '--thumbnail' takes a SIZE of 1 to 4096, not '0'\n"},
    {"SizeTooLarge", {"--thumbnail=4097", "PIC.PCX", "T.PNG"}, "hdrvue: '--thumbnail' takes a SIZE of 1 to 4096, not '4097'\n"},
    {"SizeNotANumber", {"--thumbnail", "128px", "PIC.PCX", "T.PNG"}, "hdrvue: '--thumbnail' takes a SIZE of 1 to 4096, not '128px'\n"},
    {"NoSize", {"--thumbnail"}, "hdrvue: option '--thumbnail' needs a SIZE\n"},
    {"NoOut", {"--thumbnail", "128", "PIC.PCX"}, "hdrvue: '--thumbnail SIZE' takes a PICTURE and an OUT.PNG\n"},
    {"TwoPictures", {"--thumbnail", "128", "PIC.PCX", "PIC.PCX", "T.PNG"}, "hdrvue: '--thumbnail SIZE' takes a PICTURE and an OUT.PNG\n"},
    {"AnotherOption", {"-n", "--thumbnail", "128", "PIC.PCX", "T.PNG"}, "hdrvue: '--thumbnail' takes no other option\n"},
};

class ThumbnailUsageRun : public ThumbnailRun, public testing::WithParamInterface<ThumbnailUsageCase> {};

TEST_P(ThumbnailUsageRun, ExitsWithTwoAndDoesNothing) {
    ASSERT_TRUE(Put("PIC.PCX", MakePcx(MakeSource(30, 6, 8, 1), WithVgaPalette())));
    Outcome outcome = Run(GetParam().arguments);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, GetParam().problem + std::string(UsageHint));
    EXPECT_EQ(FolderListing(Folder), std::vector<std::string> {"PIC.PCX"});
}

INSTANTIATE_TEST_SUITE_P(Thumbnail, ThumbnailUsageRun, testing::ValuesIn(ThumbnailUsageCases),
                         [](const testing::TestParamInfo<ThumbnailUsageCase>& info) { return info.param.name; });

}  // namespace
