// The terminal host as a user's terminal meets it: the real program in a pseudo-terminal read
// by libvterm. Every way the program can be ended or stopped from outside must leave the
// terminal as it was found, the screen must follow the window's size, and a terminal that
// cannot show the page must get a notice or nothing instead.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <string>

#include "support/pty_session.h"
#include "terminal/signals_and_modes.h"
#include "terminal/terminal_host.h"

namespace {

const char TitleTop[] = "╔═════════════════════════════════════════════╗";

class TerminalHost : public SessionTest {
protected:
    // Starts the program and types into its prompt, so that the last screen is known.
    void StartAndType(int rows = 25, int columns = 80) {
        ASSERT_TRUE(StartSession(Folder, {.rows = rows, .columns = columns})) << "the program could not be started";
        TypeIntoPrompt();
    }
    void TypeIntoPrompt() {
        ASSERT_TRUE(WaitForCursor(16, 22)) << TerminalDump();
        SendToProgram("AB");
        ASSERT_TRUE(WaitForCursor(16, 24)) << TerminalDump();
    }
    // The whole page is back, with the prompt as it was, and the run goes on to its end.
    void ExpectRunGoesOn(const char* field = "AB") {
        std::string row = std::string("║ ") + field + " ";
        int column = 22 + int(std::string(field).size());
        ASSERT_TRUE(WaitForText(3, 17, TitleTop)) << TerminalDump();
        ASSERT_TRUE(WaitForText(16, 20, row)) << TerminalDump();
        ASSERT_TRUE(WaitForCursor(16, column)) << TerminalDump();
        SendToProgram("C");
        ASSERT_TRUE(WaitForCursor(16, column + 1)) << TerminalDump();
        SendToProgram("\x1b");
        ASSERT_TRUE(WaitForExit()) << TerminalDump();
        EXPECT_EQ(SessionExitCode(), 0);
        ExpectTerminalRestored();
    }
};

struct SignalCase {
    const char* name;
    int signal_number;
    int exit_code;    // when the program exits by itself, else -1
    int ended_by;     // the signal that ends it otherwise, else 0
    bool last_screen; // the restore puts the cursor back where the program had it
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

const SignalCase SignalCases[] = {
    // the terminal's interrupt character, or kill -INT: Ctrl-Break, as Ctrl-C typed is
    {"Interrupt", SIGINT, 255, 0, false},
    // a shutdown or a closed window: the signal ends the program once the terminal is back
    {"Terminate", SIGTERM, -1, SIGTERM, true},
    {"HangUp", SIGHUP, -1, SIGHUP, true},
    // every other signal whose default ends the process does so too, after the same restore
    {"Quit", SIGQUIT, -1, SIGQUIT, true},  // default: a core dump
    {"BrokenPipe", SIGPIPE, -1, SIGPIPE, true},
    {"User1", SIGUSR1, -1, SIGUSR1, true},
    {"User2", SIGUSR2, -1, SIGUSR2, true},
    {"Alarm", SIGALRM, -1, SIGALRM, true},
    {"VirtualAlarm", SIGVTALRM, -1, SIGVTALRM, true},
    {"Profiling", SIGPROF, -1, SIGPROF, true},
    {"CpuLimit", SIGXCPU, -1, SIGXCPU, true},
    {"Poll", SIGPOLL, -1, SIGPOLL, true},
    {"StackFault", SIGSTKFLT, -1, SIGSTKFLT, true},
    {"Power", SIGPWR, -1, SIGPWR, true},
    {"FirstRealTime", SIGRTMIN, -1, SIGRTMIN, true},
    {"LastRealTime", SIGRTMAX, -1, SIGRTMAX, true},
    // crashes: the handler can only put the modes back, then the signal does its work
    {"Segfault", SIGSEGV, -1, SIGSEGV, false},
    {"Abort", SIGABRT, -1, SIGABRT, false},
    {"BusError", SIGBUS, -1, SIGBUS, false},
    {"FloatingPoint", SIGFPE, -1, SIGFPE, false},
    {"IllegalInstruction", SIGILL, -1, SIGILL, false},
    {"Trap", SIGTRAP, -1, SIGTRAP, false},
    {"BadSystemCall", SIGSYS, -1, SIGSYS, false},
};

class SignalWayOut : public TerminalHost, public testing::WithParamInterface<SignalCase> {};

TEST_P(SignalWayOut, RestoresTheTerminal) {
    const SignalCase& c = GetParam();
    StartAndType();
    SignalProgram(c.signal_number);
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), c.exit_code);
    EXPECT_EQ(SessionExitSignal(), c.ended_by);
    ExpectTerminalRestored();
    EXPECT_EQ(TerminalText(16, 20, 4), "║ AB") << TerminalDump();  // the last screen was sent
    if (c.last_screen) {
        EXPECT_EQ(TerminalCursorRow(), 16);
        EXPECT_EQ(TerminalCursorColumn(), 24);
    }
}

INSTANTIATE_TEST_SUITE_P(Host, SignalWayOut, testing::ValuesIn(SignalCases),
                         [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// A signal that comes after the turn's last look at its flags, just before the wait for input,
// still ends that wait: nothing is typed here, so only the signal can end the run.
TEST_F(TerminalHost, SignalJustBeforeTheWaitIsActedOn) {
    PreloadFault(SignalBeforeWait, std::to_string(SIGTERM));
    ASSERT_TRUE(StartSession(Folder)) << "the program could not be started";
    ASSERT_TRUE(WaitForExit()) << "the wait outlasted the signal\n" << TerminalDump();
    EXPECT_EQ(SessionExitSignal(), SIGTERM);
    ExpectTerminalRestored();
}

// Up arrives in two reads: its Esc alone, then the rest a third of the Esc delay after the
// program has read the Esc.
// A host that took the Esc as a key at the first poll that found nothing would give up the
// prompt instead.
TEST_F(TerminalHost, EscapeSequenceSplitAcrossReadsIsOneKey) {
    StartAndType();
    ASSERT_TRUE(SendAndWaitUntilTaken("\x1b")) << TerminalDump();
    poll(nullptr, 0, EscDelayMs / 3);
    SendToProgram("[A");
    ASSERT_TRUE(WaitForCursor(16, 25)) << TerminalDump();
    EXPECT_EQ(TerminalText(16, 20, 6), "║ ABH ") << TerminalDump();
    SendToProgram("\x1b");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectTerminalRestored();
}

// A lone Esc gives up the prompt, but only once the Esc delay has passed with nothing after it.
TEST_F(TerminalHost, LoneEscGivesUpThePromptAfterTheEscDelay) {
    StartAndType();
    auto sent = std::chrono::steady_clock::now();
    SendToProgram("\x1b");
    ASSERT_TRUE(WaitForText(16, 20, "    ")) << TerminalDump();  // the prompt box has gone
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    EXPECT_GE(waited.count(), EscDelayMs);
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectTerminalRestored();
}

// A terminal that blanks itself on a resize gets the whole page again; what lies beyond the
// page keeps the terminal's own colours.
TEST_F(TerminalHost, ResizeRedrawsEverything) {
    StartAndType();
    ResizeTerminal(30, 100);
    WipeTerminal();
    ASSERT_TRUE(WaitForText(3, 17, TitleTop)) << TerminalDump();
    ASSERT_TRUE(WaitForText(16, 20, "║ AB ")) << TerminalDump();
    EXPECT_EQ(TerminalBackground(1, 1), AnsiBlue);
    EXPECT_EQ(TerminalBackground(25, 80), AnsiBlue);
    EXPECT_EQ(TerminalBackground(26, 1), DefaultTerminalColour);
    EXPECT_EQ(TerminalBackground(1, 81), DefaultTerminalColour);
    EXPECT_TRUE(WaitForCursor(16, 24)) << TerminalDump();
    SendToProgram("\x1b");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectTerminalRestored();
}

// A file-size limit makes writes fail instead of killing the run.
TEST_F(TerminalHost, FileSizeSignalIsIgnored) {
    StartAndType();
    SignalProgram(SIGXFSZ);
    ExpectRunGoesOn();
}

// The host decides for each of its descriptors. With standard output in a file, the terminal
// on standard input still gives the keys one by one, unechoed, and nothing drawn reaches the
// file: the Ctrl-C that ends the run leaves its "^C" there as plain text. (A key could be
// dropped as typed ahead, with nothing on a screen to tell when the result box waits.)
TEST_F(TerminalHost, InputFromTheTerminalOutputToAFile) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    std::string output = Folder + "/output";
    ASSERT_TRUE(StartSession(Folder, {.output_path = output})) << "the program could not be started";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SessionWaitMs);
    while ((SessionModes().c_lflag & ICANON) && std::chrono::steady_clock::now() < deadline) poll(nullptr, 0, 1);
    EXPECT_FALSE(SessionModes().c_lflag & (ICANON | ECHO)) << "the keys' terminal was not taken";
    ASSERT_TRUE(SendAndWaitUntilTaken("VGA256\r"));
    SendToProgram("\x03");
    ASSERT_TRUE(WaitForExit());
    EXPECT_EQ(SessionExitCode(), 255);
    EXPECT_EQ(FileBytes(output), "^C\r\n");
    EXPECT_EQ(ProgramOutput, "") << "the terminal showed the keys or a screen";
    EXPECT_EQ(FileBytes(Folder + "/VGA256.RPT").substr(0, 20), "\"manufacturer\": 10\r\n");
    ExpectTerminalRestored();
}

// With standard input from a pipe, the terminal on standard output shows the boxes, the keys
// come from the pipe, and the terminal is not asked for mouse reports that nobody would read.
TEST_F(TerminalHost, InputFromAPipeOutputOnTheTerminal) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    ASSERT_TRUE(StartSession(Folder, {.piped_input = true})) << "the program could not be started";
    ASSERT_TRUE(WaitForCursor(16, 22)) << TerminalDump();  // in the prompt's field
    EXPECT_EQ(TerminalText(3, 17, 47), TitleTop) << TerminalDump();
    SendToProgram("VGA256\r");
    ASSERT_TRUE(WaitForTextInRow(16, " Report written to disk file: VGA256.RPT ")) << TerminalDump();
    EXPECT_EQ(TerminalBackground(1, 1), AnsiMagenta);
    CloseProgramInput();  // the end of input is Esc: the box closes
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    EXPECT_TRUE(TerminalBlank(1, 1, 25, 80, AnsiBlack)) << TerminalDump();
    EXPECT_EQ(ProgramOutput.find(AnyMotionTracking.taken), std::string::npos) << "mouse tracking was turned on";
    ExpectTerminalRestored();
}

// A paste of any length and Enter, in one write: the program takes from the terminal only as
// many bytes as it has room to keep the keys of, and the rest waits in the terminal's own queue,
// which holds the writer back. No key is lost, so the field holds the first 36 characters and
// the Enter at the end confirms them. Where the program's room ends, a character or a mouse
// report may be cut; it still decodes whole.
struct PasteCase {
    const char* name;
    std::string unit;  // pasted again and again
    int units;
    std::string character;  // what each unit types
};

void PrintTo(const PasteCase& c, std::ostream* out) { *out << c.name; }

const PasteCase PasteCases[] = {
    {"TenThousand", "Z", 10000, "Z"},
    {"HundredThousand", "Z", 100000, "Z"},
    {"TwoByteCharacters", "\u00c7", 10000, "\u00c7"},  // Ç, which the field takes: two bytes in UTF-8
    {"BetweenMouseReports", "Z\x1b[<35;40;12M", 10000, "Z"},  // a movement after every key
};

class TerminalPaste : public TerminalHost, public testing::WithParamInterface<PasteCase> {};

TEST_P(TerminalPaste, FieldTakesTheFirstAndEnterConfirms) {
    const PasteCase& c = GetParam();
    std::string name;
    for (int i = 0; i < 36; ++i) name += c.character;
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX", name + ".PCX"));
    StartAndType();
    SendToProgram("\b\b");  // the field empty again
    std::string paste;
    for (int i = 0; i < c.units; ++i) paste += c.unit;
    SendToProgram(paste + "\r");
    ASSERT_TRUE(WaitForTextInRow(16, "Report written to disk file: ")) << TerminalDump();
    EXPECT_EQ(FileBytes(Folder + "/" + name + ".RPT").substr(0, 20), "\"manufacturer\": 10\r\n");
    SendToProgram("\r");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Host, TerminalPaste, testing::ValuesIn(PasteCases),
                         [](const testing::TestParamInfo<PasteCase>& info) { return info.param.name; });

// Keys from a pipe: a UTF-8 character cut short by a byte that is no continuation is dropped,
// and a stray continuation byte after it does not join the lead byte before (which would type
// Ç, a character the field takes).
TEST_F(TerminalHost, PipedCharacterCutShortIsDropped) {
    std::string errors = Folder + "/errors";
    int status = RunWithoutTerminal(Folder, {}, "CGA\303a\207\r", "/dev/null", errors);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(FileBytes(errors), "hdrvue: CGAa.PCX: cannot open: No such file or directory\n");
}

// Where the terminal says it shows 24-bit colour, the page's cells carry the PC's own sixteen
// colours exactly: the page's blue, the title box's green, its black frame and shadow, its
// bright white text; elsewhere the terminal's ANSI colours, which its theme chooses.
TEST_F(TerminalHost, TrueColourTerminalShowsThePcsOwnColours) {
    struct Place {
        int row, column;
        bool background;
        int rgb;    // in 24-bit colour
        int ansi;   // else
    };
    const Place Places[] = {
        {1, 1, true, 0x0000AA, AnsiBlue},     // the page
        {4, 30, true, 0x00AA00, AnsiGreen},   // the title box
        {3, 17, false, 0x000000, AnsiBlack},  // its frame
        {4, 35, false, 0xFFFFFF, 8 + AnsiWhite},  // 'H', bright white
        {4, 64, true, 0x000000, AnsiBlack},   // the shadow
    };
    for (const char* colour_term : {"truecolor", "24bit", static_cast<const char*>(nullptr)}) {
        ASSERT_TRUE(StartSession(Folder, {.colour_term = colour_term}));
        ASSERT_TRUE(WaitForText(3, 17, TitleTop)) << TerminalDump();
        for (const Place& place : Places) {
            std::string where = std::to_string(place.row) + "," + std::to_string(place.column) + " with COLORTERM " +
                                (colour_term ? colour_term : "unset");
            if (colour_term != nullptr) {
                EXPECT_EQ(TerminalColourRgb(place.row, place.column, place.background), place.rgb) << where;
            } else if (place.background) {
                EXPECT_EQ(TerminalBackground(place.row, place.column), place.ansi) << where;
            } else {
                EXPECT_EQ(TerminalForeground(place.row, place.column), place.ansi) << where;
            }
        }
        SendToProgram("\x1b");
        ASSERT_TRUE(WaitForExit()) << TerminalDump();
        ExpectTerminalRestored();
    }
}

// On a terminal with an alternate screen the page is drawn there, the shell's screen kept: every
// way out gives it back as the shell left it, its cursor where it was, and a message the run
// ends with stays readable there, on the line below the shell's last.
struct ShellScreenCase {
    const char* name;
    const char* typed;
    int exit_code;
    const char* message;  // on the shell's screen afterwards, or "" for none
};
void PrintTo(const ShellScreenCase& c, std::ostream* out) { *out << c.name; }
const ShellScreenCase ShellScreenCases[] = {
    {"GivenUp", "\x1b", 0, ""},  // Esc at the prompt
    {"MissingPicture", "NOSUCH\r", 1, "hdrvue: NOSUCH.PCX: cannot open: No such file or directory"},
    {"CtrlC", "\x03", 255, ""},
};
class ShellScreen : public TerminalHost, public testing::WithParamInterface<ShellScreenCase> {};

TEST_P(ShellScreen, ComesBackAsTheShellLeftIt) {
    const ShellScreenCase& c = GetParam();
    ASSERT_TRUE(StartSession(Folder, {.alternate_screen = true, .shown_before = "$ ls\r\nPICS\r\n$ hdrvue\r\n"}));
    ASSERT_TRUE(WaitForText(3, 17, TitleTop)) << TerminalDump();
    ASSERT_TRUE(WaitForCursor(16, 22)) << TerminalDump();
    EXPECT_TRUE(TerminalBlank(1, 1, 2, 80, AnsiBlue)) << "the page is drawn on a screen of its own\n" << TerminalDump();
    SendToProgram(c.typed);
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), c.exit_code);
    std::vector<std::string> shell = {"$ ls    ", "PICS    ", "$ hdrvue"};
    EXPECT_EQ(TerminalBlock(1, 1, 3, 8), shell) << TerminalDump();
    int below = *c.message == '\0' ? 4 : 5;
    if (*c.message != '\0') {
        EXPECT_EQ(TerminalText(4, 1, int(std::string(c.message).size())), c.message) << TerminalDump();
    }
    EXPECT_TRUE(TerminalBlank(below, 1, 26 - below, 80, DefaultTerminalColour)) << TerminalDump();
    EXPECT_EQ(TerminalCursorRow(), below);
    EXPECT_EQ(TerminalCursorColumn(), 1);
    ExpectTerminalRestored();
}

INSTANTIATE_TEST_SUITE_P(Host, ShellScreen, testing::ValuesIn(ShellScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stopped where it cannot give the terminal back (SIGSTOP), then ended by a signal: a line typed
// meanwhile was for the program, in its raw modes, and is dropped as the terminal is given
// back, so that the next program to read the terminal (the shell) does not run it.
TEST_F(TerminalHost, LineTypedWhileStoppedIsNotLeftToTheShell) {
    StartAndType();
    SignalProgram(SIGSTOP);
    ASSERT_TRUE(WaitForStop()) << TerminalDump();
    const std::string line = "echo typed while stopped\r";
    SendToProgram(line);
    ASSERT_TRUE(WaitForInputWaiting(int(line.size()))) << "the line never reached the program's side";
    SignalProgram(SIGTERM);
    SignalProgram(SIGCONT);
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitSignal(), SIGTERM);
    EXPECT_EQ(TerminalInputWaiting(), 0);
    ExpectTerminalRestored();
}

struct StopCase {
    const char* name;
    const char* typed;  // the bytes typed to stop the program, or null
    int signal_number;  // else the signal sent to it
    bool gives_back;    // the terminal is the shell's while the program is stopped
    char suspend_character = CtrlZ;  // the terminal's, as stty susp set it
    int stops = 1;  // times stopped and continued before the run goes on
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

const StopCase StopCases[] = {
    {"SuspendCharacter", "\x1a", 0, true},  // Ctrl-Z, the terminal's own suspend character
    {"OwnSuspendCharacter", "\x19", 0, true, '\x19'},  // stty susp ^Y
    // Ctrl-Z, fg, Ctrl-Z again: the second stop gives the terminal back as the first did
    {"SuspendTwice", "\x1a", 0, true, CtrlZ, 2},
    {"TerminalStop", nullptr, SIGTSTP, true},
    // cannot be caught: the terminal stays as the program had it, but continuing redraws it
    {"Stop", nullptr, SIGSTOP, false},
};

class StopAndContinue : public TerminalHost, public testing::WithParamInterface<StopCase> {};

// Stopped as a shell's job, then continued over a terminal that the shell wrote on.
TEST_P(StopAndContinue, RedrawsAndGoesOn) {
    const StopCase& c = GetParam();
    ASSERT_TRUE(StartJobSession(Folder, JobPlace::Foreground, c.suspend_character)) << "no program";
    TypeIntoPrompt();
    for (int stop = 1; stop <= c.stops; ++stop) {
        if (stop > 1) {  // the page is back from the stop before
            ASSERT_TRUE(WaitForText(3, 17, TitleTop)) << TerminalDump();
            ASSERT_TRUE(WaitForCursor(16, 24)) << TerminalDump();
        }
        if (c.typed != nullptr) {
            SendToProgram(c.typed);
        } else {
            SignalProgram(c.signal_number);
        }
        ASSERT_TRUE(WaitForStop()) << "stop " << stop << "\n" << TerminalDump();
        if (c.gives_back) {
            SCOPED_TRACE("stop " + std::to_string(stop));
            ExpectTerminalRestored();
            EXPECT_EQ(TerminalCursorRow(), 16);
            EXPECT_EQ(TerminalCursorColumn(), 24);
        }
        WipeTerminal();
        SignalProgram(SIGCONT);
    }
    ExpectRunGoesOn();
}

INSTANTIATE_TEST_SUITE_P(Host, StopAndContinue, testing::ValuesIn(StopCases),
                         [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// Started in the background, the program stops (SIGTTOU) before it changes the terminal.
TEST_F(TerminalHost, BackgroundJobLeavesTheTerminalAlone) {
    ASSERT_TRUE(StartJobSession(Folder, JobPlace::Background)) << "the program could not be started";
    ASSERT_TRUE(WaitForStop()) << TerminalDump();
    EXPECT_EQ(ProgramOutput, "");
    EXPECT_TRUE(SameModes(SessionModes(), ModesBefore));
}

struct DumbCase {
    const char* name;
    const char* term;     // TERM, or null for none
    const char* message;  // the one line on standard error, which is the terminal here
};

void PrintTo(const DumbCase& c, std::ostream* out) { *out << c.name; }

const DumbCase DumbCases[] = {
    {"Dumb", "dumb", "hdrvue: needs a terminal that can show a text screen (TERM is \"dumb\")\r\n"},
    {"Empty", "", "hdrvue: needs a terminal that can show a text screen (TERM is \"\")\r\n"},
    {"Unset", nullptr, "hdrvue: needs a terminal that can show a text screen (TERM is not set)\r\n"},
};

class TerminalWithoutScreen : public SessionTest, public testing::WithParamInterface<DumbCase> {};

// Nothing but the message reaches the terminal, and its modes are never touched.
TEST_P(TerminalWithoutScreen, RefusesToStart) {
    const DumbCase& c = GetParam();
    ASSERT_TRUE(StartSession(Folder, {.term = c.term})) << "the program could not be started";
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 1);
    EXPECT_EQ(ProgramOutput, c.message);
    EXPECT_TRUE(SameModes(SessionModes(), ModesBefore));
}

INSTANTIATE_TEST_SUITE_P(Host, TerminalWithoutScreen, testing::ValuesIn(DumbCases),
                         [](const testing::TestParamInfo<DumbCase>& info) { return info.param.name; });

struct SizeCase {
    const char* name;
    int rows, columns;
    const char* notice;  // the notice centred on the terminal, or null when the page shows
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

const SizeCase SizeCases[] = {
    {"OneColumnShort", 25, 79, "Terminal is 79x25, needs 80x24"},
    {"TwoRowsShort", 23, 80, "Terminal is 80x23, needs 80x24"},
    {"Tiny", 3, 20, "Terminal is 20x3, ne"},  // cut to the terminal's width
    {"LastRowCut", 24, 80, nullptr},           // the page's last row holds nothing needed
};

class TerminalSize : public TerminalHost, public testing::WithParamInterface<SizeCase> {};

// Ctrl-C still ends the program under the notice, and up to its end nothing else shows there.
TEST_P(TerminalSize, ShowsThePageOrANotice) {
    const SizeCase& c = GetParam();
    int length = c.notice == nullptr ? 0 : int(std::string(c.notice).size()), row = (c.rows + 1) / 2;
    if (c.notice == nullptr) {
        StartAndType(c.rows, c.columns);
        EXPECT_EQ(TerminalText(3, 17, 47), TitleTop) << TerminalDump();
    } else {
        ASSERT_TRUE(StartSession(Folder, {.rows = c.rows, .columns = c.columns})) << "the program could not be started";
        ASSERT_TRUE(WaitForText(row, (c.columns - length) / 2 + 1, c.notice)) << TerminalDump();
    }
    SendToProgram("\x03");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 255);
    ExpectTerminalRestored();
    if (c.notice == nullptr) return;
    EXPECT_EQ(TerminalText(row, (c.columns - length) / 2 + 1, length), c.notice) << TerminalDump();
    EXPECT_TRUE(TerminalBlank(1, 1, row - 1, c.columns, DefaultTerminalColour)) << TerminalDump();
    EXPECT_TRUE(TerminalBlank(row + 1, 1, c.rows - row, c.columns, DefaultTerminalColour)) << TerminalDump();
    EXPECT_EQ(TerminalCursorRow(), c.rows);  // the shell's prompt goes below the notice
    EXPECT_EQ(TerminalCursorColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(Host, TerminalSize, testing::ValuesIn(SizeCases),
                         [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

struct SmallCase {
    const char* name;
    bool starts_small;  // else the run starts at 80x25, types, and the window shrinks
    const char* field;  // what the prompt holds once the page is back
};

void PrintTo(const SmallCase& c, std::ostream* out) { *out << c.name; }

const SmallCase SmallCases[] = {
    {"StartsSmall", true, ""},
    {"Shrinks", false, "AB"},
};

class SmallTerminal : public TerminalHost, public testing::WithParamInterface<SmallCase> {};

// Keys and a right click (which would end the prompt) sent under the notice never reach the
// program: once the terminal is large enough, the prompt is as the user last saw it.
TEST_P(SmallTerminal, HoldsInputUntilThePageShows) {
    const SmallCase& c = GetParam();
    if (c.starts_small) {
        ASSERT_TRUE(StartSession(Folder, {.rows = 12, .columns = 40})) << "the program could not be started";
    } else {
        StartAndType();
        ResizeTerminal(12, 40);
    }
    ASSERT_TRUE(WaitForText(6, 6, "Terminal is 40x12, needs 80x24")) << TerminalDump();
    SendToProgram("XY\r" + SgrMouseReport(SgrRightButton, 5, 5) + SgrMouseReport(SgrRightButton, 5, 5, true));
    // Two more small sizes, each seen on the notice, take the program through its input reads.
    ResizeTerminal(12, 41);
    ASSERT_TRUE(WaitForText(6, 6, "Terminal is 41x12, needs 80x24")) << TerminalDump();
    ResizeTerminal(12, 42);
    ASSERT_TRUE(WaitForText(6, 7, "Terminal is 42x12, needs 80x24")) << TerminalDump();
    ResizeTerminal(25, 80);
    ExpectRunGoesOn(c.field);
}

INSTANTIATE_TEST_SUITE_P(Host, SmallTerminal, testing::ValuesIn(SmallCases),
                         [](const testing::TestParamInfo<SmallCase>& info) { return info.param.name; });

// A terminal that goes away ends the program as a hang-up does, at once, wherever it waits:
// even when no SIGHUP reaches it because the terminal is not its controlling one (a program
// started under setsid), it must neither keep reading nor keep drawing on a terminal that is
// gone.
struct ClosedCase {
    const char* name;
    SessionTerminal kind;
    bool button_held;  // else it waits at the prompt
};

void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }

const ClosedCase ClosedCases[] = {
    {"AtThePrompt", SessionTerminal::Controlling, false},
    {"AtThePromptWithoutSigHup", SessionTerminal::Detached, false},
    // the left button pressed on a name and held: the wait for its release before the report
    {"ButtonHeldWithoutSigHup", SessionTerminal::Detached, true},
    // only the screen goes: a key typed afterwards is echoed, and that write fails
    {"ScreenGoneWithoutSigHup", SessionTerminal::ScreenApart, false},
};

class TerminalClosed : public TerminalHost, public testing::WithParamInterface<ClosedCase> {};

TEST_P(TerminalClosed, EndsTheProgramAsAHangUp) {
    const ClosedCase& c = GetParam();
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    ASSERT_TRUE(StartSession(Folder, {.kind = c.kind})) << "the program could not be started";
    ASSERT_TRUE(WaitForCursor(16, 22)) << TerminalDump();
    if (c.button_held) {
        SendToProgram("VGA256");
        ASSERT_TRUE(WaitForCursor(16, 28)) << TerminalDump();
        SendToProgram(SgrMouseReport(SgrLeftButton, 40, 12));
        ASSERT_TRUE(WaitForTextInRow(21, "Press any key when done...")) << TerminalDump();
    } else {
        SendToProgram("AB");
        ASSERT_TRUE(WaitForCursor(16, 24)) << TerminalDump();
    }
    CloseTerminal();
    if (c.kind == SessionTerminal::ScreenApart) SendToProgram("C");
    ASSERT_TRUE(WaitForExit()) << "the program still runs on a closed terminal";
    EXPECT_EQ(SessionExitCode(), -1);
    EXPECT_EQ(SessionExitSignal(), SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(Host, TerminalClosed, testing::ValuesIn(ClosedCases),
                         [](const testing::TestParamInfo<ClosedCase>& info) { return info.param.name; });

}  // namespace
