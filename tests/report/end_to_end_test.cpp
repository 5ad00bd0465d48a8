// The whole program as its user meets it: the built hdrvue in a real pseudo-terminal, read by
// an independent terminal emulator, in a folder of real files. Each test waits for the screen
// states the dialogue goes through, then checks the exit code, the files on disk and that the
// terminal was left as it was found.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/sample_reports.h"
#include "terminal/terminal_host.h"

namespace {

const std::vector<std::string> TitleBox = {  // frame at column 17, row 3
    "╔═════════════════════════════════════════════╗",
    "║                 HDRVUE.EXE                  ║",
    "║                                             ║",
    "║  Header statistics report from .PCX files.  ║",
    "║                                             ║",
    "║    Copyright 2026 the hdrvue developers     ║",
    "║   MIT licence - see README.md, hdrvue(1)    ║",
    "╚═════════════════════════════════════════════╝",
};

const std::vector<std::string> PromptBox = {  // frame at column 20, row 14; the field is row 16
    "╔══════════════════════════════════════╗",
    "║        Type a .PCX file name:        ║",
    "║ VGA256                               ║",
    "╚══════════════════════════════════════╝",
};

const std::vector<std::string> HintBox = {  // frame at column 25, row 20
    "╔════════════════════════════╗",
    "║ Press any key when done... ║",
    "╚════════════════════════════╝",
};

const std::vector<std::string> ResultBox = {  // VGA256.PCX: frame at column 18, row 3
    "╔══════════════════════════════════════════╗",
    "║            \"manufacturer\": 10            ║",
    "║                Version: 5                ║",
    "║              encode_mode: 1              ║",
    "║            Bits Per Pixel: 8             ║",
    "║          Upper left corner: 0/0          ║",
    "║        Lower right corter: 255/63        ║",
    "║                Planes: 1                 ║",
    "║         X/Y Resolution: 320/200          ║",
    "║           Bytes per Line: 256            ║",
    "║                 pmode: 0                 ║",
    "║ Likely graphics mode: 7:VGA Lo 256-color ║",
    "║                                          ║",
    "║ Report written to disk file: VGA256.RPT  ║",
    "╚══════════════════════════════════════════╝",
};
const char ResultBoxTop[] = "╔══════════════════════════════════════════╗";
constexpr int ResultBoxColumn = 18;
constexpr int ResultLine13Row = 16;

const std::string Vga256Report = SampleReport("VGA256", "\r\n");

// Two motion reports two cells apart: the driver sees the pointer move 16 units to the right,
// more than the toolkit's dead zone of 8.
const std::string MouseMovement = SgrMouseReport(SgrMotion, 38, 12) + SgrMouseReport(SgrMotion, 40, 12);
// A motion report on the cell where the movements above end: the driver sees no movement.
const std::string MotionInPlace = SgrMouseReport(SgrMotion, 40, 12);

std::string Click(int button) {  // press and release where the pointer already is
    return SgrMouseReport(button, 42, 12) + SgrMouseReport(button, 42, 12, true);
}

class ProgramRun : public SessionTest {
protected:
    void StartInFolder() { ASSERT_TRUE(StartSession(Folder)) << "the program could not be started"; }
    void WaitForPrompt() { ASSERT_TRUE(WaitForCursor(16, 22)) << TerminalDump(); }  // the field's first cell
    // Types into the field and waits until the field shows it, as a user would before clicking.
    void TypeName(const std::string& name) {
        WaitForPrompt();
        SendToProgram(name);
        ASSERT_TRUE(WaitForCursor(16, 22 + int(name.size()))) << TerminalDump();
    }

    // Sends the name and Enter, then waits for the result box of VGA256.PCX, line 13 as given.
    void RunToResultBox(const std::string& line13_text) {
        WaitForPrompt();
        SendToProgram("VGA256\r");
        ASSERT_TRUE(WaitForText(ResultLine13Row, ResultBoxColumn, line13_text)) << TerminalDump();
    }

    // Confirms VGA256 with the left button and holds it: the hint box shows, and the result box
    // waits for the release.
    void HoldButtonOnVga256() {
        ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
        StartInFolder();
        TypeName("VGA256");
        SendToProgram(SgrMouseReport(SgrLeftButton, 42, 12));
        ASSERT_TRUE(WaitForText(21, 25, HintBox[1])) << TerminalDump();
    }

    void ExpectFinalScreen() {  // light grey on black, blank, cursor after the one blank
        EXPECT_TRUE(TerminalBlank(1, 1, 25, 80, AnsiBlack)) << TerminalDump();
        EXPECT_EQ(TerminalCursorRow(), 1);
        EXPECT_EQ(TerminalCursorColumn(), 2);
    }

    void ExpectAbandonedScreen() {  // the blue screen without boxes, cursor where it started
        EXPECT_TRUE(TerminalBlank(1, 1, 25, 80, AnsiBlue)) << TerminalDump();
        EXPECT_EQ(TerminalCursorRow(), 1);
        EXPECT_EQ(TerminalCursorColumn(), 1);
    }
};

TEST_F(ProgramRun, NormalRunShowsEachScreenAndWritesTheReport) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    StartInFolder();
    WaitForPrompt();
    termios running = SessionModes();
    EXPECT_FALSE(running.c_lflag & (ICANON | ECHO)) << "the program reads keys one by one, unechoed";

    // White on blue, the title box at row 3 and the prompt box over it at row 14, green inside
    // with black frames and a black shadow one cell right and down.
    EXPECT_EQ(TerminalBackground(1, 1), AnsiBlue);
    EXPECT_EQ(TerminalBackground(25, 80), AnsiBlue);
    EXPECT_EQ(TerminalBlock(3, 17, 8, 47), TitleBox) << TerminalDump();
    EXPECT_EQ(TerminalBackground(4, 30), AnsiGreen);
    EXPECT_EQ(TerminalForeground(3, 17), AnsiBlack);  // the frame
    EXPECT_EQ(TerminalForeground(4, 35), 8 + AnsiWhite);  // 'H' in bright white
    EXPECT_EQ(TerminalBackground(4, 64), AnsiBlack);      // shadow right of the title box
    EXPECT_EQ(TerminalBackground(11, 18), AnsiBlack);     // and below it
    EXPECT_EQ(TerminalBackground(11, 17), AnsiBlue);
    std::vector<std::string> prompt = PromptBox;
    prompt[2] = "║                                      ║";
    EXPECT_EQ(TerminalBlock(14, 20, 4, 40), prompt) << TerminalDump();

    SendToProgram("VGA256");
    ASSERT_TRUE(WaitForCursor(16, 28)) << TerminalDump();
    EXPECT_EQ(TerminalBlock(14, 20, 4, 40), PromptBox) << TerminalDump();
    EXPECT_EQ(TerminalBackground(16, 57), AnsiGreen);  // the field's last cell

    SendToProgram("\r");
    ASSERT_TRUE(WaitForText(3, ResultBoxColumn, ResultBoxTop)) << TerminalDump();
    EXPECT_EQ(TerminalBlock(3, ResultBoxColumn, 15, 44), ResultBox) << TerminalDump();
    EXPECT_EQ(TerminalBlock(20, 25, 3, 30), HintBox) << TerminalDump();
    EXPECT_EQ(TerminalBackground(1, 1), AnsiMagenta);
    EXPECT_EQ(TerminalBackground(19, 40), AnsiMagenta);
    EXPECT_EQ(TerminalBackground(10, 30), AnsiGreen);
    EXPECT_EQ(FileBytes(Folder + "/VGA256.RPT"), Vga256Report) << "the report is on disk before the box waits";

    SendToProgram("q");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectFinalScreen();
    ExpectTerminalRestored();
    EXPECT_EQ(FileBytes(Folder + "/VGA256.RPT"), Vga256Report);
}

// Any key closes the result box; an extended key does so on its leading 0, and the scan code
// left waiting goes nowhere: the program ends as after any other key.
struct ClosingKeyCase {
    const char* name;
    const char* bytes;
};

void PrintTo(const ClosingKeyCase& key, std::ostream* out) { *out << key.name; }

const ClosingKeyCase ClosingKeyCases[] = {
    {"Enter", "\r"},
    {"LoneEsc", "\x1b"},
    {"UpArrow", "\x1b[A"},
    {"F1", "\x1bOP"},
    {"CtrlRight", "\x1b[1;5C"},
    {"AltX", "\x1bx"},
};

class ClosingKeyRun : public ProgramRun, public testing::WithParamInterface<ClosingKeyCase> {};

TEST_P(ClosingKeyRun, ClosesTheResultBox) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    StartInFolder();
    RunToResultBox(ResultBox[13]);
    SendToProgram(GetParam().bytes);
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectFinalScreen();
    ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Program, ClosingKeyRun, testing::ValuesIn(ClosingKeyCases),
                         [](const testing::TestParamInfo<ClosingKeyCase>& info) { return info.param.name; });

// What is in the folder before the run, besides the picture VGA256.PCX.
enum class Planted {
    Nothing,
    ReadOnlyReport,         // VGA256.RPT, an older report, read-only
    ReportFolder,           // a folder VGA256.RPT
    ReportLinkToPicture,    // VGA256.RPT -> VGA256.PCX
    ReportLinkToOtherFile,  // VGA256.RPT -> OTHER, someone else's file
    DanglingReportLink,     // VGA256.RPT -> MISSING
    ReportLinkToDevice,     // VGA256.RPT -> /dev/full
    ReportAndSizeLimit,     // VGA256.RPT, an older report, and a file-size limit of 100 bytes
    ReportAndFailingClose,  // VGA256.RPT, an older report, and a close of a written file that fails
    FifoPicture,            // ODD.PCX, a named pipe
    FolderPicture,          // ODD.PCX, a folder
};

struct FailureCase {
    const char* name;
    Planted planted;
    const char* typed;   // typed into the field first
    std::string ending;  // then sent once the field shows it
    const char* line13;  // line 13 of the result box, or nullptr when none shows
    std::vector<std::string> folder_after;  // the folder's names, sorted, a link's with its target
    const char* kept;    // a planted file that must still hold its bytes, or nullptr
    int exit_code;
    const char* error_start;  // how the one line on standard error starts, or "" for none
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

const char OldReportBytes[] = "an older report\r\n";
const char NotWritten[] = "Report could not be written: VGA256.RPT ";
const std::vector<std::string> OnlyThePicture = {".PCX", "VGA256.PCX"};
const std::vector<std::string> PictureAndReport = {".PCX", "VGA256.PCX", "VGA256.RPT"};

const FailureCase FailureCases[] = {
    // Esc with a whole name typed: nothing is opened, read or written
    {"EscWithText", Planted::Nothing, "VGA256", "\x1b", nullptr, OnlyThePicture, nullptr, 0, ""},
    // the right button stands for Esc (after a motion that sets where the pointer is)
    {"RightButton", Planted::Nothing, "VGA256", SgrMouseReport(SgrMotion, 42, 12) + Click(SgrRightButton), nullptr,
     OnlyThePicture, nullptr, 0, ""},
    // Enter on an empty field
    {"EmptyName", Planted::Nothing, "", "\r", nullptr, OnlyThePicture, nullptr, 0, ""},  // ".PCX" is there: not even it is read
    // a picture that cannot be opened: no report is created either
    {"MissingPicture", Planted::Nothing, "NOSUCH", "\r", nullptr, OnlyThePicture, nullptr, 1,
     "hdrvue: NOSUCH.PCX: cannot open: No such file or directory\n"},
    // a picture that is no regular file is never read: a pipe would wait for a writer forever
    {"PictureIsAFifo", Planted::FifoPicture, "ODD", "\r", nullptr, {".PCX", "ODD.PCX", "VGA256.PCX"}, nullptr, 1,
     "hdrvue: ODD.PCX: cannot open: not a regular file\n"},
    {"PictureIsAFolder", Planted::FolderPicture, "ODD", "\r", nullptr, {".PCX", "ODD.PCX", "VGA256.PCX"}, nullptr, 1,
     "hdrvue: ODD.PCX: cannot open: not a regular file\n"},
    // a read-only report of the name: the box still shows, the file stays as it was
    {"ReadOnlyReport", Planted::ReadOnlyReport, "VGA256", "\r", NotWritten, PictureAndReport, "VGA256.RPT", 1,
     "hdrvue: VGA256.RPT: not written: read-only file\n"},
    // a folder of the report's name is not replaced
    {"ReportIsADirectory", Planted::ReportFolder, "VGA256", "\r", NotWritten, PictureAndReport, nullptr, 1,
     "hdrvue: VGA256.RPT: not written: not a regular file\n"},
    // the report's name reaches the picture itself: the picture must not be emptied
    {"ReportIsThePicture", Planted::ReportLinkToPicture, "VGA256", "\r", NotWritten,
     {".PCX", "VGA256.PCX", "VGA256.RPT -> VGA256.PCX"}, nullptr, 1, "hdrvue: VGA256.RPT: not written: symbolic link\n"},
    // a link planted at the report's name is neither written through nor replaced
    {"ReportIsALinkToAnotherFile", Planted::ReportLinkToOtherFile, "VGA256", "\r", NotWritten,
     {".PCX", "OTHER", "VGA256.PCX", "VGA256.RPT -> OTHER"}, "OTHER", 1, "hdrvue: VGA256.RPT: not written: symbolic link\n"},
    {"ReportIsADanglingLink", Planted::DanglingReportLink, "VGA256", "\r", NotWritten,
     {".PCX", "VGA256.PCX", "VGA256.RPT -> MISSING"}, nullptr, 1, "hdrvue: VGA256.RPT: not written: symbolic link\n"},
    {"ReportIsALinkToADevice", Planted::ReportLinkToDevice, "VGA256", "\r", NotWritten,
     {".PCX", "VGA256.PCX", "VGA256.RPT -> /dev/full"}, nullptr, 1, "hdrvue: VGA256.RPT: not written: symbolic link\n"},
    // the report stops fitting part-way: the process lives on, the older report stays whole
    // and no temporary file is left
    {"FileSizeLimit", Planted::ReportAndSizeLimit, "VGA256", "\r", NotWritten, PictureAndReport, "VGA256.RPT", 1,
     "hdrvue: VGA256.RPT: not written: File too large\n"},
    // the write is lost at the close, as a network file system or a quota reports it there
    {"FailingClose", Planted::ReportAndFailingClose, "VGA256", "\r", NotWritten, PictureAndReport, "VGA256.RPT", 1,
     "hdrvue: VGA256.RPT: not written: Input/output error\n"},
};

class FailureRun : public ProgramRun, public testing::WithParamInterface<FailureCase> {
protected:
    void Plant() {
        std::string report = Folder + "/VGA256.RPT", odd = Folder + "/ODD.PCX";
        switch (GetParam().planted) {
        case Planted::Nothing: return;
        case Planted::ReadOnlyReport:
            ASSERT_TRUE(std::ofstream(report, std::ios::binary) << OldReportBytes);
            ASSERT_EQ(chmod(report.c_str(), 0444), 0);
            return;
        case Planted::ReportFolder: ASSERT_TRUE(std::filesystem::create_directory(report)); return;
        case Planted::ReportLinkToPicture: ASSERT_EQ(symlink("VGA256.PCX", report.c_str()), 0); return;
        case Planted::ReportLinkToOtherFile:
            ASSERT_TRUE(std::ofstream(Folder + "/OTHER", std::ios::binary) << OldReportBytes);
            ASSERT_EQ(symlink("OTHER", report.c_str()), 0);
            return;
        case Planted::DanglingReportLink: ASSERT_EQ(symlink("MISSING", report.c_str()), 0); return;
        case Planted::ReportLinkToDevice: ASSERT_EQ(symlink("/dev/full", report.c_str()), 0); return;
        case Planted::ReportAndSizeLimit:
            ASSERT_TRUE(std::ofstream(report, std::ios::binary) << OldReportBytes);
            return;
        case Planted::ReportAndFailingClose:
            ASSERT_TRUE(std::ofstream(report, std::ios::binary) << OldReportBytes);
            PreloadFault(FailCloseIn, Folder);
            return;
        case Planted::FifoPicture: ASSERT_EQ(mkfifo(odd.c_str(), 0644), 0); return;
        case Planted::FolderPicture: ASSERT_TRUE(std::filesystem::create_directory(odd)); return;
        }
    }

    // The program inherits the limit; the test's own is put back at once.
    void StartUnderLimit(const std::string& error_path) {
        rlimit own {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &own), 0);
        rlimit limited {GetParam().planted == Planted::ReportAndSizeLimit ? 100 : own.rlim_cur, own.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        ASSERT_TRUE(StartSession(Folder, {.error_path = error_path})) << "the program could not be started";
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &own), 0);
    }
};

// The screen shows what it always showed; what went wrong is told in one line on standard
// error (here a file beside the folder).
TEST_P(FailureRun, EndsWithItsCodeAndKeepsWhatIsThere) {
    const FailureCase& failure = GetParam();
    std::string picture = Folder + "/VGA256.PCX";
    std::string errors = Folder + ".stderr";
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    ASSERT_TRUE(CopySample(Folder, "EGALO.PCX", ".PCX"));  // what an empty name would open, once completed
    std::string picture_bytes = FileBytes(picture);
    Plant();
    StartUnderLimit(errors);
    TypeName(failure.typed);
    SendToProgram(failure.ending);
    if (failure.line13 != nullptr) {
        ASSERT_TRUE(WaitForText(ResultLine13Row, ResultBoxColumn + 2, failure.line13)) << TerminalDump();
        EXPECT_EQ(TerminalBlock(3, ResultBoxColumn, 13, 44),
                  std::vector<std::string>(ResultBox.begin(), ResultBox.begin() + 13)) << TerminalDump();
        EXPECT_EQ(TerminalBackground(1, 1), AnsiMagenta);
        SendToProgram(" ");
    }
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), failure.exit_code);
    std::string error_text = FileBytes(errors);
    std::remove(errors.c_str());
    if (*failure.error_start == 0) {
        EXPECT_EQ(error_text, "");
    } else {
        EXPECT_EQ(error_text.find('\n'), error_text.size() - 1) << "not one line: " << error_text;
        EXPECT_EQ(error_text.substr(0, std::strlen(failure.error_start)), failure.error_start);
    }
    if (failure.line13 != nullptr) {
        ExpectFinalScreen();
    } else {
        ExpectAbandonedScreen();
    }
    ExpectTerminalRestored();
    EXPECT_EQ(FileBytes(picture), picture_bytes) << "the picture is read only";
    EXPECT_EQ(FolderListing(Folder), failure.folder_after) << "nothing is created, replaced or left behind";
    if (failure.kept != nullptr) {
        EXPECT_EQ(FileBytes(Folder + "/" + failure.kept), OldReportBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Program, FailureRun, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The failure's line on a terminal: last of all, after the terminal's modes are back, as its
// line end shows (the terminal's own output processing turns it into CR LF).
TEST_F(ProgramRun, FailureLineComesAfterTheTerminalIsGivenBack) {
    StartInFolder();
    TypeName("NOSUCH");
    SendToProgram("\r");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 1);
    const std::string line = "hdrvue: NOSUCH.PCX: cannot open: No such file or directory\r\n";
    ASSERT_GE(ProgramOutput.size(), line.size());
    EXPECT_EQ(ProgramOutput.substr(ProgramOutput.size() - line.size()), line);
    ExpectTerminalRestored();
}

// A folder where each way of completing a name, right or wrong, would open a different
// picture: the report's mode line tells which one was read.
struct FolderFile {
    const char* name;
    const char* sample;
};
const FolderFile CompletionFolder[] = {
    {"PIC.PCX", "CGA2.PCX"},      // 1:CGA Hi 2-color
    {"pic.PCX", "CGA4.PCX"},      // 2:CGA Lo 4-color
    {".PCX", "EGALO.PCX"},        // 3:EGA-Lo 16-color
    {"PIC.V1.", "EGA16.PCX"},     // 4:EGA 16-color
    {"PIC.TXT", "HERC.PCX"},      // 5:Hercules Mono
    {"PIC.", "VGA16.PCX"},        // traps: what a wrong completion would open
    {"PIC", "RGB24.PCX"},
    {"..PCX", "VGA16.PCX"},
    {"PIC.V1.PCX", "VGA256.PCX"},
    {"PIC.TXT.PCX", "VGA256.PCX"},
    {"dos.pcx", "VGA256.PCX"},    // a DOS disk's short name as Linux shows it
    {"a.b/PIC.PCX", "VGA16.PCX"},  // a folder with an extension of its own, as on DOS
    {"a.b/PIC", "RGB24.PCX"},
};

struct CompletionCase {
    const char* name;
    const char* typed;
    const char* sample;       // the sample that the completed name must open
    const char* report_name;  // the picture's name with its last four characters as ".RPT"
};

void PrintTo(const CompletionCase& completion, std::ostream* out) { *out << '"' << completion.typed << '"'; }

const CompletionCase CompletionCases[] = {
    {"NoDot", "PIC", "CGA2", "PIC.RPT"},             // ".PCX" added
    {"LowerCase", "pic", "CGA4", "pic.RPT"},         // case kept, ".PCX" in capitals
    {"DotAtEnd", "PIC.", "CGA2", "PIC.RPT"},         // "PCX" added
    {"DotAlone", ".", "EGALO", ".RPT"},              // the dot is also the last
    {"Complete", "PIC.PCX", "CGA2", "PIC.RPT"},      // as typed
    {"OtherExtension", "PIC.TXT", "HERC", "PIC.RPT"},  // any extension is kept
    {"EarlierDot", "PIC.V1.", "EGA16", "PIC.RPT"},   // only the first dot counts
    {"DotInAFolder", "a.b/PIC", "VGA16", "a.b/PIC.RPT"},  // of the name's last part
    {"ThisFolder", "./PIC", "CGA2", "./PIC.RPT"},
    {"FolderAbove", "a.b/../PIC", "CGA2", "a.b/../PIC.RPT"},
    // found whatever its case: the report beside it, and line 13, in its letters
    {"OtherCase", "DOS", "VGA256", "dos.rpt"},
};

class CompletionRun : public ProgramRun, public testing::WithParamInterface<CompletionCase> {};

TEST_P(CompletionRun, OpensTheCompletedName) {
    const CompletionCase& completion = GetParam();
    std::filesystem::create_directory(Folder + "/a.b");
    for (const FolderFile& file : CompletionFolder) ASSERT_TRUE(CopySample(Folder, file.sample, file.name));
    StartInFolder();
    WaitForPrompt();
    SendToProgram(std::string(completion.typed) + "\r");
    std::string line13 = std::string("Report written to disk file: ") + completion.report_name;
    ASSERT_TRUE(WaitForTextInRow(ResultLine13Row, line13)) << TerminalDump();
    std::string report = SampleReport(completion.sample, "\r\n");
    std::string mode_line = report.substr(report.rfind("Likely"), report.size() - report.rfind("Likely") - 2);
    EXPECT_NE(TerminalText(14, 1, 80).find(mode_line), std::string::npos) << TerminalDump();
    SendToProgram("\r");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    EXPECT_EQ(FileBytes(Folder + "/" + completion.report_name), report);
}

INSTANTIATE_TEST_SUITE_P(Program, CompletionRun, testing::ValuesIn(CompletionCases),
                         [](const testing::TestParamInfo<CompletionCase>& info) { return info.param.name; });

struct ClickCase {
    const char* name;
    std::string before_click;  // reports sent before each press
};

void PrintTo(const ClickCase& click, std::ostream* out) { *out << click.name; }

const ClickCase ClickCases[] = {
    // the usual case: the terminal has reported the pointer before the press
    {"AfterMotion", SgrMouseReport(SgrMotion, 42, 12)},
    // the pointer already rests on the window and the user clicks without moving it
    {"WithoutMotion", ""},
};

class LeftButtonRun : public ProgramRun, public testing::WithParamInterface<ClickCase> {};

TEST_P(LeftButtonRun, ActsAsEnterAndClosesTheResultBox) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    StartInFolder();
    TypeName("VGA256");
    SendToProgram(GetParam().before_click + Click(SgrLeftButton));
    ASSERT_TRUE(WaitForText(ResultLine13Row, ResultBoxColumn, ResultBox[13])) << TerminalDump();
    SendToProgram(GetParam().before_click + Click(SgrLeftButton));
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectFinalScreen();
    ExpectTerminalRestored();
    EXPECT_EQ(FileBytes(Folder + "/VGA256.RPT"), Vga256Report);
}

INSTANTIATE_TEST_SUITE_P(Program, LeftButtonRun, testing::ValuesIn(ClickCases),
                         [](const testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

// Input that must not close the result box. Ctrl-C proves that the box still waited: had the box
// closed, the program would have ended with 0 before reading it. The Ctrl-C goes only once the
// program has read the input, then a motion in place, and waits again: a box that took the input
// as its key reads nothing after that motion.
struct StayCase {
    const char* name;
    std::string with_name;  // sent in the same write as the name and Enter
    std::string after_box;  // sent once the box shows
};

void PrintTo(const StayCase& stay, std::ostream* out) { *out << stay.name; }

const StayCase StayCases[] = {
    // keys typed while the report is being prepared are dropped when the box opens
    {"KeysTypedAhead", "xyz ", ""},
    // a paste far beyond the keyboard buffer, all of it behind the Enter: dropped the same
    {"PasteTypedAhead", std::string(1000, 'x'), ""},
    // a movement to the right, larger than the dead zone
    {"MouseMovement", "", MouseMovement},
    // a movement down, then up again
    {"MouseUpAndDown", "", SgrMouseReport(SgrMotion, 40, 12) + SgrMouseReport(SgrMotion, 40, 15) +
                               SgrMouseReport(SgrMotion, 40, 12)},
    // a movement to the left, then up
    {"MouseLeftThenUp", "", SgrMouseReport(SgrMotion, 42, 14) + SgrMouseReport(SgrMotion, 40, 14) +
                                SgrMouseReport(SgrMotion, 40, 12)},
};

class ResultBoxStays : public ProgramRun, public testing::WithParamInterface<StayCase> {};

TEST_P(ResultBoxStays, UntilAKeyComes) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    StartInFolder();
    WaitForPrompt();
    SendToProgram("VGA256\r" + GetParam().with_name);
    ASSERT_TRUE(WaitForText(ResultLine13Row, ResultBoxColumn, ResultBox[13])) << TerminalDump();
    ASSERT_TRUE(SendAndWaitUntilTaken(GetParam().after_box)) << TerminalDump();
    ASSERT_TRUE(SendAndWaitUntilTaken(MotionInPlace)) << TerminalDump();
    SendToProgram("\x03");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 255) << "the box closed before Ctrl-C came";
    ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Program, ResultBoxStays, testing::ValuesIn(StayCases),
                         [](const testing::TestParamInfo<StayCase>& info) { return info.param.name; });

TEST_F(ProgramRun, CtrlCInThePromptShowsCaretCAndEndsWith255) {
    StartInFolder();
    WaitForPrompt();
    SendToProgram("AB");
    ASSERT_TRUE(WaitForCursor(16, 24)) << TerminalDump();
    SendToProgram("\x03");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 255);
    EXPECT_EQ(TerminalText(16, 20, 8), "║ AB^C  ") << TerminalDump();
    ExpectTerminalRestored();
}

// The program ends in the result box, where every box leaves the cursor parked below the last
// row. Ctrl-C's caret and C come on the last row after one scroll, and the line break scrolls
// once more; a signal leaves the screen as it was. Either way the terminal gets its cursor back
// on the last row, in the first column.
struct ResultBoxEndCase {
    const char* name;
    const char* typed;  // sent to the program, or nullptr
    int signal_number;  // sent when nothing is typed
    int exit_code;      // when the program exits by itself, else -1
    int ended_by;       // the signal that ends it otherwise, else 0
    int box_top_row;    // where the result box's top frame is left
    const char* row24;  // what the first four cells of row 24 show
};

void PrintTo(const ResultBoxEndCase& end, std::ostream* out) { *out << end.name; }

const ResultBoxEndCase ResultBoxEndCases[] = {
    {"CtrlC", "\x03", 0, 255, 0, 1, " ^C "},
    {"Terminate", nullptr, SIGTERM, -1, SIGTERM, 3, "    "},
};

class ResultBoxEnd : public ProgramRun, public testing::WithParamInterface<ResultBoxEndCase> {};

TEST_P(ResultBoxEnd, GivesTheCursorBackOnTheLastRow) {
    const ResultBoxEndCase& end = GetParam();
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    StartInFolder();
    RunToResultBox(ResultBox[13]);
    if (end.typed != nullptr) {
        SendToProgram(end.typed);
    } else {
        SignalProgram(end.signal_number);
    }
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), end.exit_code);
    EXPECT_EQ(SessionExitSignal(), end.ended_by);
    EXPECT_EQ(TerminalText(24, 1, 4), end.row24) << TerminalDump();
    EXPECT_EQ(TerminalText(end.box_top_row, ResultBoxColumn, 44), ResultBoxTop) << TerminalDump();
    EXPECT_EQ(TerminalCursorRow(), 25);
    EXPECT_EQ(TerminalCursorColumn(), 1);
    ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Program, ResultBoxEnd, testing::ValuesIn(ResultBoxEndCases),
                         [](const testing::TestParamInfo<ResultBoxEndCase>& info) { return info.param.name; });

// Each sample, its name typed: the report written is the one the samples' table holds.
class PipedRun : public ProgramRun, public testing::WithParamInterface<std::string> {};

// printf 'NAME\r' | hdrvue > file: keys from a pipe, no screen to draw on. The result box
// closes when the input has ended.
TEST_P(PipedRun, WritesTheReportAndDrawsNothing) {
    std::string name = GetParam();
    ASSERT_TRUE(CopySample(Folder, name + ".PCX"));
    int status = RunWithoutTerminal(Folder, {}, name + "\r", Folder + "/output");
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FileBytes(Folder + "/" + name + ".RPT"), SampleReport(name, "\r\n"));
    EXPECT_EQ(FileBytes(Folder + "/output"), "");
}

INSTANTIATE_TEST_SUITE_P(Program, PipedRun, testing::ValuesIn(SampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Piped input that ends before any Enter: the end of input is Esc, so the prompt is given up as
// by Esc, with the name typed, and nothing is read or written.
TEST_F(ProgramRun, PipedNameWithoutEnterEndsAsEsc) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    int status = RunWithoutTerminal(Folder, {}, "VGA256", Folder + "/output");
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(Folder + "/VGA256.RPT"));
    EXPECT_EQ(FileBytes(Folder + "/output"), "");
}

// Piped bytes after an Esc that a terminal's decoder would join with it: from a pipe each byte
// is one key, so the Esc gives up the prompt, with nothing read or written.
struct PipedEscCase {
    const char* name;
    std::string input;
};

void PrintTo(const PipedEscCase& piped, std::ostream* out) { *out << piped.name; }

const PipedEscCase PipedEscCases[] = {
    {"Letters", "VGA\033256\r"},          // would be Alt-2 and a name of VGA{scan code}56
    {"Dot", "VGA256\033.PCX\r"},          // would be Alt-. and VGA2564PCX.PCX
    {"Letter", "VGA256\033a\r"},          // would be Alt-A
    {"Csi", "\033[AVGA256\r"},            // would be Up, typing H
    {"Ss3", "\033OPVGA256\r"},            // would be F1, typing ;
    {"Digit", "\0331VGA256\r"},           // would be Alt-1
    {"MouseReport", "\033[<0;1;1MVGA256\r"},  // no mouse report comes from a pipe
};

class PipedEscRun : public ProgramRun, public testing::WithParamInterface<PipedEscCase> {};

TEST_P(PipedEscRun, EscEndsThePrompt) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    for (const char* decoy : {"VGA2564PCX.PCX", "H.PCX", ";.PCX"}) ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", decoy));
    std::vector<std::string> before = FolderListing(Folder);
    int status = RunWithoutTerminal(Folder, {}, GetParam().input, "/dev/null");
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(FolderListing(Folder), before);
}

INSTANTIATE_TEST_SUITE_P(Program, PipedEscRun, testing::ValuesIn(PipedEscCases),
                         [](const testing::TestParamInfo<PipedEscCase>& info) { return info.param.name; });

// A name as wide as the field, pasted: every key waits its turn, however many come at once.
const std::string FieldWideName = std::string(32, 'P') + ".PCX";

struct PasteCase {
    const char* name;
    std::vector<std::string> writes;  // each one write to the terminal, as a paste may come
};

void PrintTo(const PasteCase& paste, std::ostream* out) { *out << paste.name; }

// Cuts bytes into writes of size bytes each.
std::vector<std::string> Pieces(const std::string& bytes, size_t size) {
    std::vector<std::string> pieces;
    for (size_t at = 0; at < bytes.size(); at += size) pieces.push_back(bytes.substr(at, size));
    return pieces;
}

const PasteCase PasteCases[] = {
    // the name and Enter in one write
    {"FieldWide", {FieldWideName + "\r"}},
    // 164 more characters than the field takes, then Enter, in one write
    {"TwoHundred", {FieldWideName + std::string(164, 'Z') + "\r"}},
    // the same paste, as a terminal passes it on in pieces
    {"SplitOverWrites", Pieces(FieldWideName + std::string(164, 'Z') + "\r", 7)},
    // keys pasted beyond the Enter reach the result box before it opens: it drops them, and
    // waits for the key after them
    {"BeyondTheEnter", {FieldWideName + "\r" + std::string(500, 'x')}},
};

class PasteRun : public ProgramRun, public testing::WithParamInterface<PasteCase> {};

// The field holds the first 36 characters and no other: the report of that name is written.
TEST_P(PasteRun, FieldTakesWhatFitsAndEnterConfirms) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", FieldWideName));
    StartInFolder();
    WaitForPrompt();
    for (const std::string& write : GetParam().writes) SendToProgram(write);
    std::string report = std::string(32, 'P') + ".RPT";
    ASSERT_TRUE(WaitForTextInRow(ResultLine13Row, "Report written to disk file: " + report)) << TerminalDump();
    SendToProgram("\r");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    EXPECT_EQ(FileBytes(Folder + "/" + report), Vga256Report);
    ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Program, PasteRun, testing::ValuesIn(PasteCases),
                         [](const testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

// The left button pressed on the name (Enter) and held: the report waits for its release.
// Keys typed meanwhile wait in the keyboard's queue, but the release behind them still comes;
// the keys are flushed before the result box opens.
TEST_F(ProgramRun, HeldButtonIsReleasedBehindAKeyFlood) {
    ASSERT_NO_FATAL_FAILURE(HoldButtonOnVga256());
    for (int key = 0; key < 20; ++key) SendToProgram(std::string(1, char('a' + key)));
    SendToProgram(SgrMouseReport(SgrLeftButton, 42, 12, true));
    ASSERT_TRUE(WaitForText(ResultLine13Row, ResultBoxColumn, ResultBox[13])) << TerminalDump();
    SendToProgram("\r");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectFinalScreen();
    ExpectTerminalRestored();
}

}  // namespace

namespace {

// An Esc that a sequence follows within the Esc delay is still a key of its own: pressed as
// the mouse moves (the program asks for every movement), or read together with a control key.
struct EscThenCase {
    const char* name;
    std::string first;   // one write
    int delay_ms;        // before the second one
    std::string second;  // one write, or nothing
};

void PrintTo(const EscThenCase& esc, std::ostream* out) { *out << esc.name; }

const EscThenCase EscThenCases[] = {
    {"MouseMovementSoonAfter", "\033", EscDelayMs / 5, SgrMouseReport(SgrMotion, 40, 12)},
    {"ControlByteInOneRead", "\033\001", 0, ""},  // Ctrl-A, which the prompt takes as no name key
};

class EscThenRun : public ProgramRun, public testing::WithParamInterface<EscThenCase> {
protected:
    void SendEscThen() {
        SendToProgram(GetParam().first);
        poll(nullptr, 0, GetParam().delay_ms);
        SendToProgram(GetParam().second);
    }
};

TEST_P(EscThenRun, GivesUpThePrompt) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    StartInFolder();
    TypeName("VGA256");
    SendEscThen();
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectAbandonedScreen();
    EXPECT_FALSE(std::filesystem::exists(Folder + "/VGA256.RPT"));
    ExpectTerminalRestored();
}

TEST_P(EscThenRun, ClosesTheResultBox) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    StartInFolder();
    RunToResultBox(ResultBox[13]);
    SendEscThen();
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectFinalScreen();
    ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Program, EscThenRun, testing::ValuesIn(EscThenCases),
                         [](const testing::TestParamInfo<EscThenCase>& info) { return info.param.name; });

// Typed while the program starts, before it takes the terminal: the keys end up in the field.
TEST_F(ProgramRun, KeysTypedBeforeTheStartAppearInTheField) {
    ASSERT_TRUE(StartSession(Folder, {.typed_ahead = "VGA"})) << "the program could not be started";
    ASSERT_TRUE(WaitForCursor(16, 25)) << TerminalDump();
    EXPECT_EQ(TerminalText(16, 22, 4), "VGA ") << TerminalDump();
    SendToProgram("\033");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
}

// The left button that confirmed the name is still held: Ctrl-C, typed or sent as the signal,
// ends the program at once all the same.
struct HeldBreakCase {
    const char* name;
    const char* typed;  // or nullptr
    int signal_number;  // sent when nothing is typed
};

void PrintTo(const HeldBreakCase& held, std::ostream* out) { *out << held.name; }

const HeldBreakCase HeldBreakCases[] = {
    {"Typed", "\x03", 0},
    {"Signal", nullptr, SIGINT},
};

class HeldButtonBreak : public ProgramRun, public testing::WithParamInterface<HeldBreakCase> {};

TEST_P(HeldButtonBreak, EndsTheProgramAt255) {
    ASSERT_NO_FATAL_FAILURE(HoldButtonOnVga256());
    ASSERT_TRUE(SendAndWaitUntilTaken("")) << TerminalDump();  // it waits for the release
    if (GetParam().typed != nullptr) SendToProgram(GetParam().typed);
    else SignalProgram(GetParam().signal_number);
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 255);
    ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Program, HeldButtonBreak, testing::ValuesIn(HeldBreakCases),
                         [](const testing::TestParamInfo<HeldBreakCase>& info) { return info.param.name; });

// Ten thousand keys, far beyond the keyboard's queue, typed behind a held button: the program
// takes them all in (it keeps what its queue holds), then sleeps without using the processor,
// and the release behind them still ends the wait.
TEST_F(ProgramRun, HeldButtonSleepsBehindTenThousandKeys) {
    ASSERT_NO_FATAL_FAILURE(HoldButtonOnVga256());
    std::string flood;
    for (int key = 0; key < 10000; ++key) flood += char('a' + key % 26);
    ASSERT_TRUE(SendAndWaitUntilTaken(flood)) << TerminalDump();
    long long before = ProgramCpuTicks();
    poll(nullptr, 0, 300);
    EXPECT_LE(ProgramCpuTicks() - before, 1) << "the wait used the processor";
    SendToProgram(SgrMouseReport(SgrLeftButton, 42, 12, true));
    ASSERT_TRUE(WaitForText(ResultLine13Row, ResultBoxColumn, ResultBox[13])) << TerminalDump();
    SendToProgram("\r");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    EXPECT_EQ(FileBytes(Folder + "/VGA256.RPT"), Vga256Report);
    ExpectFinalScreen();
}

// Started with one of the standard descriptors closed, the program runs as if it were
// /dev/null, and none of its own descriptors takes the number.
TEST_F(ProgramRun, ClosedInputIsAnEndedInput) {
    ASSERT_TRUE(StartSession(Folder, {.closed = {0}})) << "the program could not be started";
    ASSERT_TRUE(WaitForExit()) << TerminalDump();  // every key is Esc
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectAbandonedScreen();
    ExpectTerminalRestored();
}

class ClosedDescriptorRun : public ProgramRun, public testing::WithParamInterface<int> {};

TEST_P(ClosedDescriptorRun, StandsInAsDevNull) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    ASSERT_TRUE(StartSession(Folder, {.closed = {GetParam()}})) << "the program could not be started";
    ASSERT_TRUE(SendAndWaitUntilTaken("")) << TerminalDump();  // at the prompt
    EXPECT_EQ(ProgramDescriptor(GetParam()), "/dev/null");
    ASSERT_TRUE(SendAndWaitUntilTaken("VGA256\r")) << TerminalDump();
    SendToProgram("\r");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    EXPECT_EQ(FileBytes(Folder + "/VGA256.RPT"), Vga256Report);
}

INSTANTIATE_TEST_SUITE_P(Program, ClosedDescriptorRun, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "Descriptor" + std::to_string(info.param); });

}  // namespace
