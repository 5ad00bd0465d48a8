#include "report/pcx_report.h"
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "pc/files.h"
#include "pc/machine.h"
#include "report/picture_step.h"
#include "support/scratch.h"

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

// Each mode's screen 4:3: width x num : height x den is 4:3 for its resolution; an unknown mode,
// and a guess beyond the modes, square.
TEST(ModeAspect, MakesEachModesScreenFourThirds) {
    const int Resolutions[][2] = {{0, 0}, {640, 200}, {320, 200}, {320, 200}, {640, 350}, {720, 348}, {640, 480}, {320, 200}};
    for (ModeGuess mode = 1; mode < 8; ++mode) {
        PixelAspect aspect = ModeAspect(mode);
        EXPECT_EQ(Resolutions[mode][0] * aspect.num * 3, Resolutions[mode][1] * aspect.den * 4) << int(mode);
    }
    for (ModeGuess mode : {0, 8, 200}) EXPECT_EQ(ModeAspect(mode).num, ModeAspect(mode).den) << int(mode);
}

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
    {"SlashInFolder", "sub/A.B", "sub/.RPT"},  // the cut never reaches into the folder's name...
    {"DotInFolderNoExtension", "D.IR/PIC", "D.IR/.RPT"},
    {"FolderOnly", "D/", "D/.RPT"},            // ...nor takes its '/'
    // the new extension takes the letter case of what it replaces: small only when all its
    // letters are small, so that a name in capitals or with no letters there keeps ".RPT"
    {"SmallLetters", "pic.pcx", "pic.rpt"},
    {"SmallExtensionOnly", "PIC.pcx", "PIC.rpt"},
    {"OneCapital", "pic.Pcx", "pic.RPT"},
    {"NoLetters", "pic.123", "pic.RPT"},
    {"SmallFolderNotCounted", "sub/P.X", "sub/.RPT"},
    {"SmallLettersShort", "d/a.b", "d/.rpt"},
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
    std::string Folder;
    void SetUp() override {
        ResetMachine();
        ForgetWrittenFiles();  // each case a run of its own
        Folder = MakeScratchFolder();
        ASSERT_FALSE(Folder.empty()) << "no scratch folder";
    }
    void TearDown() override { RemoveScratchFolder(Folder); }

    std::string PathOf(const char* name) { return Folder + "/" + name; }
    void WriteFile(const char* name, std::string_view bytes) {
        std::ofstream(PathOf(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string Vga256Bytes() { return std::string(reinterpret_cast<const char*>(Vga256Header), 128) + "pixels"; }

    // Every entry of the folder and what it holds (a link's target, a file's mode bits and
    // bytes), to show that nothing was touched, replaced or left behind.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(Folder)) {
            fs::file_status status = entry.symlink_status();
            std::string& held = entries[entry.path().filename().string()];
            if (fs::is_symlink(status)) {
                held = "link to " + fs::read_symlink(entry.path()).string();
            } else if (fs::is_regular_file(status)) {
                held = std::to_string(unsigned(status.permissions())) + ": " + FileBytes(entry.path().string());
            } else {
                held = "neither file nor link";
            }
        }
        return entries;
    }

    // The whole step of a picture to its report; true when the report was written.
    static bool ReportOn(const std::string& picture) { return ReportPicture(picture, StepOptions {}).report_written; }
    // ReadPcxHeader alone, the name found and the bytes read dropped.
    static bool ReadHeader(const std::string& picture, PcxHeader& header) {
        std::string found;
        size_t bytes = 0;
        return ReadPcxHeader({.name = picture}, header, found, bytes);
    }
    static bool MayCreate(std::string report) {
        FileIdentity existing {};
        return CreateReport(report, false, existing);
    }
};

TEST_F(ReportFiles, VgaExampleGivesThe229ByteReport) {
    WriteFile("PIC.PCX", Vga256Bytes());
    ASSERT_TRUE(ReportOn(PathOf("PIC.PCX")));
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
    ASSERT_TRUE(ReadHeader(PathOf("SHORT.PCX"), header));
    EXPECT_EQ(header.bits_per_pixel, 8);
    EXPECT_EQ(header.x_min, 1);
    EXPECT_EQ(header.bytes_per_line, 0);
    EXPECT_EQ(header.header_tail[59], 0);
    ASSERT_TRUE(ReadHeader(PathOf("EMPTY.PCX"), header));
    EXPECT_EQ(GuessMode(header), 0);
    EXPECT_EQ(header.manufacturer, 0);
}

TEST_F(ReportFiles, MissingFileAndDirectoryFailQuietly) {
    fs::create_directory(PathOf("DIR.PCX"));
    PcxHeader header;
    EXPECT_FALSE(ReadHeader(PathOf("NONE.PCX"), header));
    EXPECT_FALSE(ReadHeader(PathOf("DIR.PCX"), header));
    EXPECT_EQ(LastIoResult, 0);  // the failure was taken, nothing left pending
    EXPECT_FALSE(fs::exists(PathOf("NONE.RPT")));
}

TEST_F(ReportFiles, ReadOnlyPictureIsRead) {
    WriteFile("RO.PCX", Vga256Bytes());
    fs::permissions(PathOf("RO.PCX"), fs::perms::owner_read | fs::perms::group_read);
    PcxHeader header;
    ASSERT_TRUE(ReadHeader(PathOf("RO.PCX"), header));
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
        _exit(ReadHeader(PathOf("SECRET.PCX"), header) ? 1 : 0);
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
    ASSERT_TRUE(ReportOn(PathOf("PIC.PCX")));
    EXPECT_EQ(FileBytes(PathOf("PIC.RPT")), Vga256Report);
}

TEST_F(ReportFiles, ReadOnlyReportIsLeftUnchanged) {
    WriteFile("PIC.PCX", Vga256Bytes());
    WriteFile("PIC.RPT", "old report\r\n");
    fs::permissions(PathOf("PIC.RPT"), fs::perms::owner_read);
    PcxHeader header;
    ASSERT_TRUE(ReadHeader(PathOf("PIC.PCX"), header));
    EXPECT_FALSE(MayCreate(PathOf("PIC.RPT")));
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
        EXPECT_FALSE(ReportOn(picture)) << name;
        EXPECT_EQ(FileBytes(picture), Vga256Bytes()) << name;
    }
}

TEST_F(ReportFiles, WriteFailureLeavesTheOlderReportAsItWas) {
    WriteFile("PIC.PCX", Vga256Bytes());
    WriteFile("PIC.RPT", "an older report\r\n");
    std::map<std::string, std::string> before = Snapshot();
    pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);  // as the program's start has it
        rlimit limit {100, 100};   // the report's lines stop fitting after 100 bytes
        setrlimit(RLIMIT_FSIZE, &limit);
        bool written = ReportOn(PathOf("PIC.PCX"));
        _exit(written ? 1 : LastIoResult != 0 ? 2 : IoFailureReason != std::strerror(EFBIG) ? 3 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as written, 2: failure left pending, 3: another reason";
    EXPECT_EQ(Snapshot(), before) << "the older report is kept whole, and nothing else is left";
}

TEST_F(ReportFiles, ReportTakesTheModeOfTheOneItReplaces) {
    WriteFile("OLD.PCX", Vga256Bytes());
    WriteFile("NEW.PCX", Vga256Bytes());
    WriteFile("OLD.RPT", "an older report\r\n");
    ASSERT_EQ(chmod(PathOf("OLD.RPT").c_str(), 0604), 0);
    mode_t mask = umask(027);
    bool replaced = ReportOn(PathOf("OLD.PCX"));
    bool created = ReportOn(PathOf("NEW.PCX"));
    umask(mask);
    ASSERT_TRUE(replaced && created);
    EXPECT_EQ(FileBytes(PathOf("OLD.RPT")), Vga256Report);
    EXPECT_EQ(fs::status(PathOf("OLD.RPT")).permissions(), fs::perms(0604));
    EXPECT_EQ(fs::status(PathOf("NEW.RPT")).permissions(), fs::perms(0640)) << "a new report as the umask has it";
}

// Two runs at once whose reports share a name. Whoever opens the report at any moment finds
// one run's whole report: never a mix of both, an empty file or a part.
TEST_F(ReportFiles, ConcurrentRunsLeaveOneWholeReport) {
    WriteFile("SAME.PCX", Vga256Bytes());
    WriteFile("SAME.PCB", std::string(128, '\xFF'));  // another picture with the same report's name
    pid_t first = fork();  // a run of its own: a run never lets a second picture replace a report it wrote
    if (first == 0) _exit(ReportOn(PathOf("SAME.PCB")) ? 0 : 1);
    int first_status = 0;
    ASSERT_EQ(waitpid(first, &first_status, 0), first);
    ASSERT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0);
    std::string report_b = FileBytes(PathOf("SAME.RPT"));
    pid_t runs[2];
    for (int run = 0; run < 2; ++run) {
        runs[run] = fork();
        if (runs[run] != 0) continue;
        bool written = true;
        for (int i = 0; i < 400; ++i) written = ReportOn(PathOf(run == 0 ? "SAME.PCX" : "SAME.PCB")) && written;
        _exit(written ? 0 : 1);
    }
    int whole_reads = 0, other_reads = 0, status = 0, ended = 0;
    while (ended < 2) {
        std::ifstream report(PathOf("SAME.RPT"), std::ios::binary);
        std::string bytes {std::istreambuf_iterator<char>(report), {}};
        if (report.is_open()) ++(bytes == Vga256Report || bytes == report_b ? whole_reads : other_reads);
        for (pid_t& run : runs) {
            if (run > 0 && waitpid(run, &status, WNOHANG) == run) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run's report was not written";
                run = -1;
                ++ended;
            }
        }
    }
    EXPECT_EQ(other_reads, 0) << "of " << other_reads + whole_reads << " reads";
    std::string final_report = FileBytes(PathOf("SAME.RPT"));
    EXPECT_TRUE(final_report == Vga256Report || final_report == report_b) << final_report;
    EXPECT_EQ(Snapshot().size(), 3u) << "the pictures and SAME.RPT: no temporary file is left";
}

// A file is the run's by its name and its number together: the number of a report the run wrote,
// found under another report's name (another program moved it there, or removed it and the system
// gave the number to the next new file there), does not make that file the first picture's.
TEST_F(ReportFiles, FileIsKnownByItsNameAndNumberTogether) {
    WriteFile("A.PCX", Vga256Bytes());
    WriteFile("B.PCX", Vga256Bytes());
    ASSERT_TRUE(ReportOn(PathOf("A.PCX")));
    ASSERT_EQ(rename(PathOf("A.RPT").c_str(), PathOf("B.RPT").c_str()), 0);
    EXPECT_TRUE(ReportOn(PathOf("B.PCX"))) << "B.RPT was taken for A.PCX's report";
    EXPECT_TRUE(ReportOn(PathOf("A.PCX")));
}

// What a name may lead to besides a regular file, planted where a picture or report would be.
enum class Node { Folder, Fifo, Link };

static void Plant(Node node, const std::string& path, const char* target) {
    switch (node) {
    case Node::Folder: ASSERT_TRUE(fs::create_directory(path)); return;
    case Node::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); return;
    case Node::Link: ASSERT_EQ(symlink(target, path.c_str()), 0); return;
    }
}

struct PictureNodeCase {
    const char* name;
    Node node;
    const char* target;  // of a link
};

const PictureNodeCase PictureNodeCases[] = {
    {"Folder", Node::Folder, nullptr},
    {"Fifo", Node::Fifo, nullptr},            // with bytes waiting in it, which must stay there
    {"LinkToZero", Node::Link, "/dev/zero"},  // a device reads forever
    {"LinkToNull", Node::Link, "/dev/null"},  // or nothing
};

class PictureNodeTest : public ReportFiles, public testing::WithParamInterface<PictureNodeCase> {};

TEST_P(PictureNodeTest, IsNeverRead) {
    Plant(GetParam().node, PathOf("ODD.PCX"), GetParam().target);
    int writer = GetParam().node == Node::Fifo ? open(PathOf("ODD.PCX").c_str(), O_RDWR | O_NONBLOCK) : -1;
    ASSERT_EQ(writer >= 0, GetParam().node == Node::Fifo);
    if (writer >= 0) {
        ASSERT_EQ(write(writer, "bytes", 5), 5);
    }
    PcxHeader header;
    EXPECT_FALSE(ReadHeader(PathOf("ODD.PCX"), header));
    EXPECT_EQ(IoFailureReason, "not a regular file");
    EXPECT_EQ(LastIoResult, 0);
    if (writer >= 0) {
        char waiting[8] {};
        EXPECT_EQ(read(writer, waiting, sizeof waiting), 5) << "the picture took bytes from the pipe";
        close(writer);
    }
}

INSTANTIATE_TEST_SUITE_P(Report, PictureNodeTest, testing::ValuesIn(PictureNodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a report's name may be that no report may write through or replace, and why not.
struct ReportNodeCase {
    const char* name;
    Node node;
    const char* target;  // of a link
    const char* reason;
};

const ReportNodeCase ReportNodeCases[] = {
    {"LinkToOtherFile", Node::Link, "OTHER", "symbolic link"},   // planted for someone else's run
    {"DanglingLink", Node::Link, "MISSING", "symbolic link"},    // would create the file it names
    {"LinkToFolder", Node::Link, "SUB", "symbolic link"},
    {"LinkToDevice", Node::Link, "/dev/full", "symbolic link"},
    {"Folder", Node::Folder, nullptr, "not a regular file"},
    {"Fifo", Node::Fifo, nullptr, "not a regular file"},          // a write would wait for a reader
};

class ReportNodeTest : public ReportFiles, public testing::WithParamInterface<ReportNodeCase> {};

// Planted before the report is created, or between its creation and its writing: either way
// everything is left as it was.
TEST_P(ReportNodeTest, IsLeftAsItWas) {
    const ReportNodeCase& c = GetParam();
    WriteFile("PIC.PCX", Vga256Bytes());
    WriteFile("OTHER", "someone else's file\n");
    fs::create_directory(PathOf("SUB"));
    PcxHeader header;
    ASSERT_TRUE(ReadHeader(PathOf("PIC.PCX"), header));
    TextLine lines[14] {};
    BuildReportLines(header, "LATE.RPT", lines);
    ASSERT_TRUE(MayCreate(PathOf("LATE.RPT")));
    Plant(c.node, PathOf("LATE.RPT"), c.target);
    Plant(c.node, PathOf("PIC.RPT"), c.target);
    std::map<std::string, std::string> before = Snapshot();
    FileIdentity written {};
    EXPECT_FALSE(WriteReport(lines, written)) << "planted after CreateReport";
    EXPECT_EQ(IoFailureReason, c.reason);
    IoFailureReason.clear();
    EXPECT_FALSE(MayCreate(PathOf("PIC.RPT"))) << "planted before";
    EXPECT_EQ(IoFailureReason, c.reason);
    EXPECT_EQ(LastIoResult, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(fs::exists(PathOf("MISSING")));
}

INSTANTIATE_TEST_SUITE_P(Report, ReportNodeTest, testing::ValuesIn(ReportNodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportFiles, NamesInTheCodePageBecomeUtf8) {
    WriteFile("\xc3\xbc" "BER.PCX", Vga256Bytes());  // "über" as the system stores it
    PcxHeader header;
    EXPECT_TRUE(ReadHeader(PathOf("\x81" "BER.PCX"), header));  // code page 437 u-umlaut
}
