#include "report/pcx_report.h"
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/files.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

// The header of a 320x200 picture with 256 colours, as a paint program writes it.
static const uint8_t Vga256Header[128] = {
    0x0A,        // manufacturer
    0x05,        // version
    0x01,        // encode_mode: run-length encoded
    0x08,        // bits_per_pixel
    0x00, 0x00,  // x_min = 0
    0x00, 0x00,  // y_min = 0
    0x3F, 0x01,  // x_max = 319, little-endian
    0xC7, 0x00,  // y_max = 199
    0x40, 0x01,  // h_res = 320
    0xC8, 0x00,  // v_res = 200
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // palette, 48 bytes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x00,        // pmode
    0x01,        // planes
    0x40, 0x01,  // bytes_per_line = 320
                 // header_tail: the rest, zero
};

static const char Vga256Report[] =
    "\"manufacturer\": 10\r\n"
    "Version: 5\r\n"
    "encode_mode: 1\r\n"
    "Bits Per Pixel: 8\r\n"
    "Upper left corner: 0/0\r\n"
    "Lower right corter: 319/199\r\n"
    "Planes: 1\r\n"
    "X/Y Resolution: 320/200\r\n"
    "Bytes per Line: 320\r\n"
    "pmode: 0\r\n"
    "Likely graphics mode: 7:VGA Lo 256-color\r\n";

struct GuessCase {
    const char* name;
    uint8_t bits_per_pixel, planes;
    uint16_t h_res, v_res, bytes_per_line;
    ModeGuess guess;
};

const GuessCase GuessCases[] = {
    {"Mono640", 1, 1, 640, 200, 80, 1},        // CGA two colours up to 640 wide
    {"Mono641", 1, 1, 641, 200, 80, 5},        // wider than CGA: Hercules
    {"Mono720", 1, 1, 720, 348, 90, 5},
    {"Planes4V480", 1, 4, 640, 480, 80, 6},
    {"Planes4V479", 1, 4, 640, 479, 80, 6},    // 479 is not below 479
    {"Planes4V478", 1, 4, 640, 478, 80, 4},
    {"Planes4V350", 1, 4, 640, 350, 80, 4},
    {"Planes4V201", 1, 4, 320, 201, 40, 4},
    {"Planes4V200", 1, 4, 320, 200, 40, 3},
    {"Planes2", 1, 2, 640, 200, 80, 0},        // two or three planes name no mode
    {"Planes3", 1, 3, 640, 200, 80, 0},
    {"Bits2AnyFields", 2, 7, 9999, 9999, 9999, 2},
    {"Bits4Line321V480", 4, 1, 640, 480, 321, 6},
    {"Bits4Line322V480", 4, 1, 640, 480, 322, 0},  // long line clears the guess...
    {"Bits4Line322V350", 4, 1, 640, 350, 322, 4},  // ...unless v_res brings it back
    {"Bits4AnyLineV200", 4, 1, 320, 200, 65535, 3},
    {"Bits8Line320", 8, 1, 320, 200, 320, 7},
    {"Bits8Line321", 8, 1, 320, 200, 321, 0},
    {"Bits0", 0, 1, 320, 200, 320, 0},
    {"Bits3", 3, 1, 320, 200, 320, 0},
    {"Bits16", 16, 1, 320, 200, 320, 0},
    {"Bits24", 24, 1, 320, 200, 320, 0},
};

class GuessModeTest : public testing::TestWithParam<GuessCase> {};

TEST_P(GuessModeTest, GivesMode) {
    const GuessCase& c = GetParam();
    PcxHeader header {};
    header.bits_per_pixel = c.bits_per_pixel;
    header.planes = c.planes;
    header.h_res = c.h_res;
    header.v_res = c.v_res;
    header.bytes_per_line = c.bytes_per_line;
    EXPECT_EQ(GuessMode(header), c.guess);
}

INSTANTIATE_TEST_SUITE_P(Report, GuessModeTest, testing::ValuesIn(GuessCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* picture;
    const char* report;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << '"' << c.picture << '"'; }

const NameCase NameCases[] = {
    {"PicPcx", "PIC.PCX", "PIC.RPT"},
    {"FileX", "FILE.X", "FI.RPT"},        // the last four characters go, whatever they are
    {"PicJpeg", "PIC.JPEG", "PIC..RPT"},
    {"ShorterThanFour", "A.B", ".RPT"},   // shorter than four: everything goes
    {"Empty", "", ".RPT"},
    {"DotInFolder", "DIR.X/PIC.PCX", "DIR.X/PIC.RPT"},
};

class ReportNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ReportNameTest, ReplacesLastFourCharacters) {
    EXPECT_EQ(MakeReportName(GetParam().picture), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Report, ReportNameTest, testing::ValuesIn(NameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportName, IsCutAt80Characters) {
    std::string long_name(90, 'N');
    EXPECT_EQ(MakeReportName(long_name), std::string(80, 'N'));
    EXPECT_EQ(MakeReportName(std::string(80, 'N')), std::string(76, 'N') + ".RPT");
}

static std::string Line(const TextLine* lines, int i) { return std::string(LineText(lines[i])); }

TEST(ReportLines, AllZeroHeader) {
    TextLine lines[14] {};
    PcxHeader header {};
    BuildReportLines(header, "Z.RPT", lines);
    EXPECT_EQ(Line(lines, 1), "\"manufacturer\": 0");
    EXPECT_EQ(Line(lines, 5), "Upper left corner: 0/0");
    EXPECT_EQ(Line(lines, 11), "Likely graphics mode: - Unknown -");
    EXPECT_EQ(Line(lines, 12), "");
    EXPECT_EQ(Line(lines, 13), "Report written to disk file: Z.RPT");
}

TEST(ReportLines, AllBitsSetAreUnsigned) {
    TextLine lines[14] {};
    PcxHeader header;
    std::memset(&header, 0xFF, sizeof header);
    BuildReportLines(header, "F.RPT", lines);
    EXPECT_EQ(Line(lines, 1), "\"manufacturer\": 255");
    EXPECT_EQ(Line(lines, 5), "Upper left corner: 65535/65535");
    EXPECT_EQ(Line(lines, 6), "Lower right corter: 65535/65535");
    EXPECT_EQ(Line(lines, 8), "X/Y Resolution: 65535/65535");
    EXPECT_EQ(Line(lines, 9), "Bytes per Line: 65535");
}

TEST(ReportLines, LongReportNameIsCutAt76) {
    TextLine lines[14] {};
    PcxHeader header {};
    std::string name(80, 'R');
    BuildReportLines(header, name, lines);
    EXPECT_EQ(Line(lines, 13), "Report written to disk file: " + std::string(76 - 29, 'R'));
    MarkReportNotWritten(name, lines);
    EXPECT_EQ(Line(lines, 13), "Report could not be written: " + std::string(76 - 29, 'R'));
}

// Real files in a fresh folder, removed afterwards.
class ReportFiles : public testing::Test {
protected:
    fs::path Folder;
    void SetUp() override {
        ResetMachine();
        char pattern[] = "/tmp/hdrvue-report-XXXXXX";
        Folder = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(Folder); }

    std::string PathOf(const char* name) { return (Folder / name).string(); }
    void WriteFile(const char* name, std::string_view bytes) {
        std::ofstream(PathOf(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string Vga256Bytes() { return std::string(reinterpret_cast<const char*>(Vga256Header), 128) + "pixels"; }

    // The whole run of a picture to its report; true when the report was written.
    bool ReportOn(const std::string& picture, const std::string& report) {
        PcxHeader header;
        if (!ReadPcxHeader(picture, header)) return false;
        if (CreateReport(report)) return false;
        TextLine lines[14] {};
        BuildReportLines(header, report, lines);
        return WriteReport(lines);
    }
};

TEST_F(ReportFiles, VgaExampleGivesThe229ByteReport) {
    WriteFile("PIC.PCX", Vga256Bytes());
    ASSERT_TRUE(ReportOn(PathOf("PIC.PCX"), PathOf("PIC.RPT")));
    std::string report = FileBytes(PathOf("PIC.RPT"));
    EXPECT_EQ(report.size(), 229u);
    EXPECT_EQ(report, Vga256Report);
    EXPECT_EQ(LastIoResult, 0);
}

TEST_F(ReportFiles, ShortAndEmptyFilesLeaveTheRestZero) {
    WriteFile("SHORT.PCX", std::string("\x0A\x05\x01\x08\x01", 5));  // ends inside x_min
    WriteFile("EMPTY.PCX", "");
    PcxHeader header;
    std::memset(&header, 0xAA, sizeof header);
    ASSERT_TRUE(ReadPcxHeader(PathOf("SHORT.PCX"), header));
    EXPECT_EQ(header.bits_per_pixel, 8);
    EXPECT_EQ(header.x_min, 1);
    EXPECT_EQ(header.bytes_per_line, 0);
    EXPECT_EQ(header.header_tail[59], 0);
    ASSERT_TRUE(ReadPcxHeader(PathOf("EMPTY.PCX"), header));
    EXPECT_EQ(GuessMode(header), 0);
    EXPECT_EQ(header.manufacturer, 0);
}

TEST_F(ReportFiles, MissingFileAndDirectoryFailQuietly) {
    fs::create_directory(PathOf("DIR.PCX"));
    PcxHeader header;
    EXPECT_FALSE(ReadPcxHeader(PathOf("NONE.PCX"), header));
    EXPECT_FALSE(ReadPcxHeader(PathOf("DIR.PCX"), header));
    EXPECT_EQ(LastIoResult, 0);  // the failure was taken, nothing left pending
    EXPECT_FALSE(fs::exists(PathOf("NONE.RPT")));
}

TEST_F(ReportFiles, ReadOnlyPictureIsRead) {
    WriteFile("RO.PCX", Vga256Bytes());
    fs::permissions(PathOf("RO.PCX"), fs::perms::owner_read | fs::perms::group_read);
    PcxHeader header;
    ASSERT_TRUE(ReadPcxHeader(PathOf("RO.PCX"), header));
    EXPECT_EQ(GuessMode(header), 7);
}

TEST_F(ReportFiles, UnreadablePictureFailsForAnOrdinaryUser) {
    WriteFile("SECRET.PCX", Vga256Bytes());
    fs::permissions(PathOf("SECRET.PCX"), fs::perms::none);
    fs::permissions(Folder, fs::perms::all);
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);  // root reads anything: become nobody
        PcxHeader header;
        _exit(ReadPcxHeader(PathOf("SECRET.PCX"), header) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not drop to an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "an unreadable picture was read";
}

TEST_F(ReportFiles, ExistingReportIsReplaced) {
    WriteFile("PIC.PCX", Vga256Bytes());
    WriteFile("PIC.RPT", std::string(1000, 'x'));
    ASSERT_TRUE(ReportOn(PathOf("PIC.PCX"), PathOf("PIC.RPT")));
    EXPECT_EQ(FileBytes(PathOf("PIC.RPT")), Vga256Report);
}

TEST_F(ReportFiles, ReadOnlyReportIsLeftUnchanged) {
    WriteFile("PIC.PCX", Vga256Bytes());
    WriteFile("PIC.RPT", "old report\r\n");
    fs::permissions(PathOf("PIC.RPT"), fs::perms::owner_read);
    PcxHeader header;
    ASSERT_TRUE(ReadPcxHeader(PathOf("PIC.PCX"), header));
    EXPECT_TRUE(CreateReport(PathOf("PIC.RPT")));  // failed
    EXPECT_EQ(LastIoResult, 0);
    EXPECT_EQ(FileBytes(PathOf("PIC.RPT")), "old report\r\n");
}

// A picture reached under its own report's name must never be emptied.
TEST_F(ReportFiles, PictureIsNeverItsOwnReport) {
    WriteFile("X.RPT", Vga256Bytes());
    WriteFile("LINKED.PCX", Vga256Bytes());
    fs::create_hard_link(PathOf("LINKED.PCX"), PathOf("LINKED.RPT"));
    WriteFile("SYM.PCX", Vga256Bytes());
    fs::create_symlink(PathOf("SYM.PCX"), PathOf("SYM.RPT"));
    for (const char* name : {"X.RPT", "LINKED.PCX", "SYM.PCX"}) {
        std::string picture = PathOf(name);
        EXPECT_FALSE(ReportOn(picture, MakeReportName(picture))) << name;
        EXPECT_EQ(FileBytes(picture), Vga256Bytes()) << name;
    }
}

TEST_F(ReportFiles, WriteFailureLeavesNoPartialReport) {
    WriteFile("PIC.PCX", Vga256Bytes());
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit {100, 100};  // the report's lines stop fitting after 100 bytes
        setrlimit(RLIMIT_FSIZE, &limit);
        bool written = ReportOn(PathOf("PIC.PCX"), PathOf("PIC.RPT"));
        _exit(written ? 1 : LastIoResult != 0 ? 2 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as written, 2: failure left pending";
    EXPECT_FALSE(fs::exists(PathOf("PIC.RPT")));
}

TEST_F(ReportFiles, NamesInTheCodePageBecomeUtf8) {
    WriteFile("\xc3\xbc" "BER.PCX", Vga256Bytes());  // "über" as the host stores it
    PcxHeader header;
    EXPECT_TRUE(ReadPcxHeader(PathOf("\x81" "BER.PCX"), header));  // code page 437 u-umlaut
}
