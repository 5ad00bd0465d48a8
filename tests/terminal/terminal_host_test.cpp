// The terminal host as a user's terminal meets it: the real program in a pseudo-terminal read
// by libvterm. Every way the program can be ended from outside must leave the terminal as it
// was found, and the screen must follow the window's size.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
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

// The host's wait for a byte to follow a lone Esc before it takes the Esc as a key.
constexpr int EscDelayMs = 25;

// Up arrives in two reads: its Esc alone, then the rest 10 ms after the program has read the
// Esc, within the Esc delay.
// A host that took the Esc as a key at the first poll that found nothing would give up the
// prompt instead.
TEST_F(TerminalHost, EscapeSequenceSplitAcrossReadsIsOneKey) {
    StartAndType();
    ASSERT_TRUE(SendAndWaitUntilTaken("\x1b")) << TerminalDump();
    poll(nullptr, 0, 10);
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

// The host decides for each of its descriptors. With standard output in a file, the terminal
// on standard input still gives the keys one by one, unechoed, and nothing drawn reaches the
// file: the Ctrl-C that ends the run leaves its "^C" there as plain text. (A key could be
// dropped as typed ahead, with nothing on a screen to tell when the result box waits.)
TEST_F(TerminalHost, InputFromTheTerminalOutputToAFile) {
    ASSERT_TRUE(CopySample(Folder, "VGA256.PCX"));
    std::string output = Folder + "/output";
    ASSERT_TRUE(StartSessionWithOutputTo(Folder, output)) << "the program could not be started";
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
    ASSERT_TRUE(StartSessionWithPipedInput(Folder)) << "the program could not be started";
    ASSERT_TRUE(WaitForCursor(16, 22)) << TerminalDump();  // in the prompt's field
    EXPECT_EQ(TerminalText(3, 17, 47), TitleTop) << TerminalDump();
    SendToProgram("VGA256\r");
    ASSERT_TRUE(WaitForTextInRow(16, " Report written to disk file: VGA256.RPT ")) << TerminalDump();
    EXPECT_EQ(TerminalBackground(1, 1), AnsiMagenta);
    CloseProgramInput();  // the end of input is Esc: the box closes
    ASSERT_TRUE(WaitForExit()) << TerminalDump();
    EXPECT_EQ(SessionExitCode(), 0);
    EXPECT_TRUE(TerminalBlank(1, 1, 25, 80, AnsiBlack)) << TerminalDump();
    EXPECT_EQ(ProgramOutput.find("\x1b[?1003h"), std::string::npos) << "mouse tracking was turned on";
    ExpectTerminalRestored();
}

}  // namespace
