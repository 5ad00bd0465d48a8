// The terminal host as a user's terminal meets it: the real program in a pseudo-terminal read
// by libvterm. Every way the program can be ended or stopped from outside must leave the
// terminal as it was found, the screen must follow the window's size, and a terminal that
// cannot show the page must get a notice or nothing instead.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/pty_session.h"

namespace {

const char TitleTop[] = "╔═════════════════════════════════════════════╗";

class TerminalHost : public SessionTest {
protected:
    // Starts the program and types into its prompt, so that the last screen is known.
    void StartAndType(int rows = 25, int columns = 80) {
        ASSERT_TRUE(StartSession(Folder, rows, columns)) << "the program could not be started";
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

struct StopCase {
    const char* name;
    const char* typed;  // the bytes typed to stop the program, or null
    int signal_number;  // else the signal sent to it
    bool gives_back;    // the terminal is the shell's while the program is stopped
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

const StopCase StopCases[] = {
    {"SuspendCharacter", "\x1a", 0, true},  // Ctrl-Z, the terminal's own suspend character
    {"TerminalStop", nullptr, SIGTSTP, true},
    // cannot be caught: the terminal stays as the program had it, but continuing redraws it
    {"Stop", nullptr, SIGSTOP, false},
};

class StopAndContinue : public TerminalHost, public testing::WithParamInterface<StopCase> {};

// Stopped as a shell's job, then continued over a terminal that the shell wrote on.
TEST_P(StopAndContinue, RedrawsAndGoesOn) {
    const StopCase& c = GetParam();
    ASSERT_TRUE(StartJobSession(Folder)) << "the program could not be started";
    TypeIntoPrompt();
    if (c.typed != nullptr) {
        SendToProgram(c.typed);
    } else {
        SignalProgram(c.signal_number);
    }
    ASSERT_TRUE(WaitForStop()) << TerminalDump();
    if (c.gives_back) {
        ExpectTerminalRestored();
        EXPECT_EQ(TerminalCursorRow(), 16);
        EXPECT_EQ(TerminalCursorColumn(), 24);
    }
    WipeTerminal();
    SignalProgram(SIGCONT);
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
    ASSERT_TRUE(StartSession(Folder, 25, 80, c.term)) << "the program could not be started";
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 1);
    EXPECT_EQ(ProgramOutput, c.message);
    EXPECT_TRUE(SameModes(SessionModes(), ModesBefore));
}

INSTANTIATE_TEST_SUITE_P(Host, TerminalWithoutScreen, testing::ValuesIn(DumbCases),
                         [](const testing::TestParamInfo<DumbCase>& info) { return info.param.name; });

// 60x20 shows the page's top-left corner: nothing wraps into the next row, nothing scrolls.
TEST_F(TerminalHost, SmallTerminalShowsWhatFits) {
    StartAndType(20, 60);
    EXPECT_EQ(TerminalText(3, 17, 44), std::string(TitleTop, TitleTop + 3 * 44)) << TerminalDump();
    EXPECT_EQ(TerminalText(4, 60, 1), " ") << TerminalDump();  // inside the title box, not its frame
    EXPECT_EQ(TerminalBackground(1, 1), AnsiBlue);
    EXPECT_EQ(TerminalBackground(20, 60), AnsiBlue);
    SendToProgram("\x1b");
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    ExpectTerminalRestored();
}

}  // namespace
