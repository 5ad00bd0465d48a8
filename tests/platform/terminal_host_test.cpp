// The terminal host as a user's terminal meets it: the real program in a pseudo-terminal read
// by libvterm. Every way the program can be ended from outside must leave the terminal as it
// was found, and the screen must follow the window's size.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/pty_session.h"

namespace {

class TerminalHost : public SessionTest {
protected:
    // Starts the program and types into its prompt, so that the last screen is known.
    void StartAndType(int rows = 25, int columns = 80) {
        ASSERT_TRUE(StartSession(Folder, rows, columns)) << "the program could not be started";
        ASSERT_TRUE(WaitForCursor(16, 22)) << TerminalDump();
        SendToProgram("AB");
        ASSERT_TRUE(WaitForCursor(16, 24)) << TerminalDump();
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
    // crashes: the handler can only put the modes back, then the signal does its work
    {"Segfault", SIGSEGV, -1, SIGSEGV, false},
    {"Abort", SIGABRT, -1, SIGABRT, false},
    {"BusError", SIGBUS, -1, SIGBUS, false},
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

const char TitleTop[] = "╔═════════════════════════════════════════════╗";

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
    ASSERT_TRUE(StartSession(Folder, 25, 80, c.kind)) << "the program could not be started";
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
