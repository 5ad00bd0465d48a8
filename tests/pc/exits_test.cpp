// The ways out, each in a child process.
#include "pc/exits.h"
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include "pc/console.h"
#include "pc/files.h"
#include "pc/host.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "support/exits.h"
#include "support/screen.h"

class ExitsDeathTest : public testing::Test {
protected:
    void SetUp() override {
        ResetMachine();
        FillScreen(' ', 0x07);
    }
};

// Shows the top screen row on standard error as the process ends.
static void ShowTopRowAtExit() {
    std::atexit([] { std::fprintf(stderr, "[%s]", ScreenText(1, 1, 1, 10)[0].c_str()); });
}

TEST_F(ExitsDeathTest, CheckIoEndsWithThePendingResult) {
    EXPECT_EXIT(
        {
            MessagesToStandardError();
            LastIoResult = AccessDenied;
            CheckIo();
        },
        testing::ExitedWithCode(5), "^Runtime error 005 at .*exits_test\\.cpp:[0-9]+\\)\\.\r\n$");
}

TEST_F(ExitsDeathTest, CtrlBreakShowsCaretCOnTheScreen) {
    EXPECT_EXIT(
        {
            ScreenShown = true;
            ShowTopRowAtExit();
            ConsoleWrite("ok ");
            CtrlBreakPending = true;
            ConsoleWrite("never");
        },
        testing::ExitedWithCode(255), "^\\[ok \\^C     \\]$");
    EXPECT_EXIT(
        {
            ScreenShown = true;
            ShowTopRowAtExit();
            CtrlBreakPending = true;
            KeyAvailable();
        },
        testing::ExitedWithCode(255), "^\\[\\^C");
}

TEST_F(ExitsDeathTest, CtrlBreakWithoutTerminalGoesToOutput) {
    EXPECT_EXIT(
        {
            MessagesToStandardError();
            QueueKeyEvent('x', 0);
            CtrlBreakPending = true;
            ReadKeyCode();
        },
        testing::ExitedWithCode(255), "^\\^C\r\n$");
}

// Shown on the screen at the cursor, and once the host has given the screen back (which may take
// the screen with it), on standard error as one line.
TEST_F(ExitsDeathTest, RunTimeErrorOnTheScreenAtTheCursor) {
    EXPECT_EXIT(
        {
            ScreenShown = true;
            std::atexit([] { std::fprintf(stderr, "[%s]", ScreenText(3, 3, 1, 22)[0].c_str()); });
            MoveCursor(1, 3);
            RunErrorExit(203);
        },
        testing::ExitedWithCode(203), "^Runtime error 203 at [^\n]*exits_test\\.cpp:[0-9]+\\)\\.\n\\[Runtime error 203 at ");
}

// The video vector broken while the screen is shown: the message about it must not raise that
// interrupt again to move the cursor, or the way out would never end. The cursor never moved
// past the x, so the message covers it; standard error has it whole too.
TEST_F(ExitsDeathTest, BrokenVideoVectorStillShowsItsMessage) {
    EXPECT_EXIT(
        {
            ScreenShown = true;
            ShowTopRowAtExit();
            SetVector(VideoInterrupt, 0x1234, 0x5678);  // nothing there: no handler, no bare return
            ConsoleWrite("x");
        },
        testing::ExitedWithCode(UnhandledInterruptError), "^Runtime error 250 at [^\n]*\n\\[Runtime er\\]$");
}
