// Palettes and transparency for modders, as a script meets them: the built hdrvue writing each
// picture's palette beside its report, read back by each format's own reader (Pillow's
// GimpPaletteFile for GIMP's, the JASC-PAL lines, the ACT's raw bytes) against the decoder's
// colours; written under the rule of every file a run writes; and a palette index made
// transparent in the PNG, as Pillow reads its tRNS.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "picture/pcx_generator.h"
#include "picture/pcx_picture.h"
#include "support/command_line_run.h"
#include "support/scratch.h"

namespace {

class PaletteRun : public CommandLineRun {
protected:
    bool Put(const std::string& name, const std::vector<uint8_t>& bytes) { return PutFileBytes(Folder + "/" + name, bytes); }
};

// The decoder's colours of a file, as bytes r, g, b, ...
std::string DecodedColours(const std::vector<uint8_t>& file) {
    PcxPicture picture;
    EXPECT_EQ(OpenPcxPicture(file.data(), file.size(), picture), "");
    return std::string(reinterpret_cast<const char*>(&picture.palette[0][0]), picture.colours * 3);
}

// Each format's reader prints the colours it reads as bytes on standard output.
const char GimpReader[] = R"py(
import sys
from PIL.GimpPaletteFile import GimpPaletteFile
palette, mode = GimpPaletteFile(open(sys.argv[1], "rb")).getpalette()
sys.stdout.buffer.write(palette[: int(sys.argv[2]) * 3])
)py";
// JASC-PAL: its three lines, then as many "R G B" lines as the third says, each ended by CR LF.
const char JascReader[] = R"py(
import sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
assert lines[0] == b"JASC-PAL" and lines[1] == b"0100" and lines[-1] == b"", lines[:3]
count = int(lines[2])
assert count == int(sys.argv[2]) and len(lines) == 3 + count + 1, (count, len(lines))
sys.stdout.buffer.write(bytes(int(n) for line in lines[3 : 3 + count] for n in line.split()))
)py";
// ACT: 256 triples and nothing else; those past the picture's colours black.
const char ActReader[] = R"py(
import sys
data, count = open(sys.argv[1], "rb").read(), int(sys.argv[2])
assert len(data) == 768 and data[count * 3 :] == bytes(768 - count * 3), len(data)
sys.stdout.buffer.write(data[: count * 3])
)py";

struct PaletteCase {
    const char* name;
    std::vector<uint8_t> file;
    unsigned colours;
};
void PrintTo(const PaletteCase& palette, std::ostream* out) { *out << palette.name; }

const PaletteCase PaletteCases[] = {
    {"TwoColours", MakePcx(MakeSource(21, 5, 1, 1), WithTriples()), 2},
    {"CgaRule", MakePcx(MakeSource(14, 3, 2, 1), CgaChoice(1, 0x20)), 4},  // the CGA's colours, not the triples
    {"SixteenColours", MakePcx(MakeSource(13, 4, 1, 4), WithTriples()), 16},
    {"TwoFiftySixColours", MakePcx(MakeSource(30, 6, 8, 1), {.after_raster = VgaPalette()}), 256},
};

class PaletteFileRun : public PaletteRun, public testing::WithParamInterface<PaletteCase> {};

TEST_P(PaletteFileRun, ReadsBackAsDecoded) {
    const PaletteCase& palette = GetParam();
    ASSERT_TRUE(Put("PIC.PCX", palette.file));
    std::string colours = DecodedColours(palette.file);
    ASSERT_EQ(colours.size(), palette.colours * 3);
    const std::pair<const char*, const char*> formats[] = {{"gpl", GimpReader}, {"PAL", JascReader}, {"act", ActReader}};
    for (auto [format, reader] : formats) {
        Outcome outcome = Run({"--palette-out", format, "PIC"});
        ASSERT_EQ(outcome.exit_code, 0) << format << ": " << outcome.err;
        std::string extension = format == std::string("PAL") ? "PAL" : format == std::string("gpl") ? "GPL" : "ACT";
        std::string written = Folder + "/PIC." + extension;
        std::string read = ShellOutput(Folder, "/usr/bin/python3 -c '" + std::string(reader) + "' '" + written + "' " +
                                                   std::to_string(palette.colours) + " 2>&1");
        EXPECT_TRUE(read == colours) << format << ": the reader gives other colours, or says: " << read;
    }
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"PIC.ACT", "PIC.GPL", "PIC.PAL", "PIC.PCX", "PIC.RPT"}));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, PaletteFileRun, testing::ValuesIn(PaletteCases),
                         [](const testing::TestParamInfo<PaletteCase>& info) { return info.param.name; });

// A picture of direct colour has no palette: a finding, not a file, and no failure.
TEST_F(PaletteRun, RgbPictureGivesAFindingNotAFile) {
    ASSERT_TRUE(Put("RGB.PCX", MakePcx(MakeSource(17, 3, 8, 3), {})));
    Outcome outcome = Run({"-j", "--palette-out", "gpl", "RGB"});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ShellOutput(Folder, "jq -c '.[] | [.palette_file, .verdict, [.findings[] | .code, .text]]' '" + Folder + ".out'"),
              "[null,\"valid\",[\"no-palette-to-write\",\"an RGB picture has no palette to write\"]]\n");
    EXPECT_EQ(FolderListing(Folder), (std::vector<std::string> {"RGB.PCX", "RGB.RPT"}));
}

// The palette's file goes where the report goes and is replaced as it is: into -o's folder;
// never over a read-only file, which stays as it was; never over the file this run wrote for
// another picture (A.PCX and A.PCC both give A.GPL); nothing for standard input.
TEST_F(PaletteRun, WrittenUnderTheRuleOfEveryFileARunWrites) {
    std::vector<uint8_t> file = MakePcx(MakeSource(21, 5, 1, 1), WithTriples());
    ASSERT_TRUE(Put("A.PCX", file));
    ASSERT_TRUE(Put("A.PCC", file));
    ASSERT_TRUE(Put("RO.PCX", file));
    ASSERT_TRUE(std::ofstream(Folder + "/RO.GPL") << "old");
    ASSERT_EQ(chmod((Folder + "/RO.GPL").c_str(), 0444), 0);
    Outcome outcome = Run({"--palette-out", "gpl", "A.PCX", "A.PCC", "RO"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "hdrvue: A.RPT: not written: it is the report of A.PCX\n"
                           "hdrvue: A.GPL: not written: it is the palette of A.PCX\n"
                           "hdrvue: RO.GPL: not written: read-only file\n");
    EXPECT_EQ(FileBytes(Folder + "/RO.GPL"), "old");
    EXPECT_TRUE(FileBytes(Folder + "/A.GPL").starts_with("GIMP Palette\n"));
    Outcome elsewhere = Run({"-o", "out", "--palette-out", "act", "A.PCX"});
    EXPECT_EQ(elsewhere.exit_code, 0) << elsewhere.err;
    EXPECT_EQ(FolderListing(Folder + "/out"), (std::vector<std::string> {"A.ACT", "A.RPT"}));
    std::vector<std::string> before = FolderListing(Folder);
    Outcome piped = Run({"--palette-out", "act", "-"}, "", std::string(file.begin(), file.end()));
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_EQ(FolderListing(Folder), before) << "a file written for standard input";
}

// --transparent N: the PNG's tRNS makes index N transparent, as Pillow reads it; a picture whose
// colours have no index N keeps a PNG without one, and says why.
TEST_F(PaletteRun, TransparentIndexInThePng) {
    ASSERT_TRUE(Put("VGA.PCX", MakePcx(MakeSource(30, 6, 8, 1), {.after_raster = VgaPalette()})));
    ASSERT_TRUE(Put("CGA.PCX", MakePcx(MakeSource(14, 3, 2, 1), {})));
    Outcome outcome = Run({"-j", "-p", "--transparent", "7", "VGA", "CGA"});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(ShellOutput(Folder, "jq -c '.[] | [.transparent, [.findings[].code]]' '" + Folder + ".out'"),
              "[7,[]]\n[null,[\"transparent-index-unfit\"]]\n");
    const char read[] = "/usr/bin/python3 -c 'import sys\nfrom PIL import Image\nfor name in sys.argv[1:]:\n"
                        "    image = Image.open(name)\n    print(image.mode, image.info.get(\"transparency\"))' VGA.PNG CGA.PNG";
    EXPECT_EQ(ShellOutput(Folder, read), "P 7\nP None\n");
}

}  // namespace
