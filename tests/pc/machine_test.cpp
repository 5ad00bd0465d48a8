/*
 * Exercises the emulated machine as a whole: keyboard, interrupts, mouse, heap, and the ways the
 * program ends. The parts keep their state in globals such as HeapEnd, LastIoResult and
 * CtrlBreakPending, so the fixture resets the machine before each test. Tests that end the process
 * run their statement in a child, where changed globals and redirected output cannot reach the
 * parent; they judge it by its exit code and by what it wrote to standard error.
 */
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/exits.h"
#include "pc/files.h"
#include "pc/heap.h"
#include "pc/host.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "support/screen.h"

class MachineTest : public testing::Test {
protected:
    void SetUp() override {
        ResetMachine();
        // The exit tests compare screen rows as text, so the cells nothing writes to must be known
        // blanks.
        FillScreen(' ', 0x07);
    }
};

TEST_F(MachineTest, ExtendedKeyIsTwoReads) {
    PutKeyEvent('a', 30);
    // Character 0 marks an extended key: this one event is read as 0 and then as its scan code 72,
    // so the two events take three reads.
    PutKeyEvent(0, 72);  // Up
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyCode(), 'a');
    EXPECT_EQ(ReadKeyCode(), 0);
    EXPECT_TRUE(KeyAvailable());  // the scan code is held
    EXPECT_EQ(ReadKeyCode(), 72);
    EXPECT_FALSE(KeyAvailable());
}

TEST_F(MachineTest, KeyBufferKeepsWhatFitsAndEndedInputReadsEsc) {
    for (int i = 0; i < KeyBufferSize; ++i) EXPECT_TRUE(PutKeyEvent(uint8_t('A' + i), 0));
    // The refused key must leave the full buffer as it was: the reads below still give the first
    // KeyBufferSize keys in order, and the 27 after them comes from the ended input, not from '!'.
    EXPECT_FALSE(PutKeyEvent('!', 0));
    EXPECT_EQ(KeyBufferRoom(), 0);
    for (int i = 0; i < KeyBufferSize; ++i) EXPECT_EQ(ReadKeyCode(), 'A' + i);
    EXPECT_EQ(ReadKeyCode(), 27);
    EXPECT_FALSE(KeyAvailable());
}

TEST_F(MachineTest, InterruptCallsKeepRegistersTheyDoNotAnswer) {
    RegisterRecord regs {0x3533, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888, 0x0202};
    CallInterrupt(0x21, regs);
    // ES and BX carry the answer, a segment and an offset, so they are compared as one linear
    // address; the other fields must keep the values set above.
    EXPECT_EQ(LinearAddress(regs.es, regs.bx), MouseDriverEntry);
    EXPECT_EQ(regs.ax, 0x3533);
    EXPECT_EQ(regs.cx, 0x2222);
    EXPECT_EQ(regs.dx, 0x3333);
    EXPECT_EQ(regs.bp, 0x4444);
    EXPECT_EQ(regs.si, 0x5555);
    EXPECT_EQ(regs.di, 0x6666);
    EXPECT_EQ(regs.ds, 0x7777);
    EXPECT_EQ(regs.flags, 0x0202);

    regs = {0x0200, 0x0000, 0x2222, 0x0307, 0, 0, 0, 0, 0, 0};  // cursor to row 3, column 7
    CallInterrupt(0x10, regs);
    // DH and DL count rows and columns from 0, the console from 1: 0307h becomes row 4, column 8.
    EXPECT_EQ(CursorColumn(), 8);
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(regs.dx, 0x0307);
    EXPECT_EQ(regs.cx, 0x2222);
}

TEST_F(MachineTest, MouseDriverAnswersItsThreeRequests) {
    RegisterRecord regs {4, 0, 700, 0xFFFF, 0, 0, 0, 0, 0, 0};  // move beyond the right edge, to y -1
    CallInterrupt(0x33, regs);
    QueueMouseEvent({-16, 24, LeftButtonBit});
    QueueMouseEvent({0, 0, 0});  // the release came with the press
    regs = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CallInterrupt(0x33, regs);
    EXPECT_EQ(regs.bx, LeftButtonBit);  // the press is seen before its release
    // The move to 700 was held at 639, and y -1 at 0, before the queued event was added: 639 - 16
    // = 623 and 0 + 24 = 24.
    EXPECT_EQ(regs.cx, 639 - 16);
    EXPECT_EQ(regs.dx, 24);
    regs.ax = 3;
    CallInterrupt(0x33, regs);
    EXPECT_EQ(regs.bx, 0);
    regs.ax = 2;
    CallInterrupt(0x33, regs);
    EXPECT_FALSE(PointerShown);
}

TEST_F(MachineTest, BareReturnVectorDoesNothing) {
    InstallInterruptHandlers(false);
    uint16_t segment, offset;
    GetInterruptVector(0x33, segment, offset);
    // The vector still points at an instruction, a bare interrupt return, so calling it is valid
    // and changes nothing.
    EXPECT_EQ(Memory[LinearAddress(segment, offset)], InterruptReturnOpcode);
    RegisterRecord regs {3, 9, 9, 9, 0, 0, 0, 0, 0, 0};
    CallInterrupt(0x33, regs);
    EXPECT_EQ(regs.bx, 9);
    EXPECT_EQ(regs.cx, 9);
}

TEST_F(MachineTest, HeapReusesFreedBlocks) {
    uint32_t first = GetHeapBlock(4002);
    uint32_t second = GetHeapBlock(4002);
    // At least, not exactly, 4002 bytes apart: the heap may round sizes up, but the blocks must
    // not overlap.
    EXPECT_GE(second, first + 4002);
    FreeHeapBlock(first);
    EXPECT_EQ(GetHeapBlock(4002), first);
    EXPECT_LE(second + 4002, HeapEnd);
}

// The ways out, each in a child process. Messages that go to standard output are sent to
// standard error there so the death test can read them.
using MachineDeathTest = MachineTest;

// Makes descriptor 1 a copy of descriptor 2. Call it inside the EXPECT_EXIT statement, so that
// only the child's output moves.
static void MessagesToStandardError() { dup2(2, 1); }

// Shows the top screen row on standard error as the process ends.
static void ShowTopRowAtExit() {
    // Exit handlers run after the message has been put on the screen, so the row shows the final
    // state. The lambda captures nothing, as atexit takes a plain function pointer.
    std::atexit([] { std::fprintf(stderr, "[%s]", ScreenText(1, 1, 1, 10)[0].c_str()); });
}

TEST_F(MachineDeathTest, CheckIoEndsWithThePendingResult) {
    // The exit code is the pending result, 5, padded to three digits in the message; the place
    // named is the line here that called CheckIo.
    EXPECT_EXIT(
        {
            MessagesToStandardError();
            LastIoResult = AccessDenied;
            CheckIo();
        },
        testing::ExitedWithCode(5), "^Runtime error 005 at .*machine_test\\.cpp:[0-9]+\\)\\.\r\n$");
}

TEST_F(MachineDeathTest, HeapExhaustionIsError203) {
    // Of 6000 bytes the first block leaves at most 1998, so the second request for 4002 must fail.
    EXPECT_EXIT(
        {
            MessagesToStandardError();
            HeapEnd = HeapStart + 6000;
            GetHeapBlock(4002);
            GetHeapBlock(4002);
        },
        testing::ExitedWithCode(203), "^Runtime error 203 at GetHeapBlock");
}

TEST_F(MachineDeathTest, VectorWithoutHandlerIsARunTimeError) {
    EXPECT_EXIT(
        {
            MessagesToStandardError();
            RegisterRecord regs {};
            CallInterrupt(0x16, regs);
        },
        testing::ExitedWithCode(UnhandledInterruptError), "^Runtime error 250 at CallInterrupt");
}

TEST_F(MachineDeathTest, CtrlBreakShowsCaretCOnTheScreen) {
    // The break is noticed at the start of the next write: ^C follows "ok " and no letter of
    // "never" appears. Five blanks fill the ten columns read.
    EXPECT_EXIT(
        {
            ScreenShown = true;
            ShowTopRowAtExit();
            ConsoleWrite("ok ");
            CtrlBreakPending = true;
            ConsoleWrite("never");
        },
        testing::ExitedWithCode(255), "^\\[ok \\^C     \\]$");
    // Merely asking for a key notices the break too, so a loop that only polls the keyboard can be
    // interrupted.
    EXPECT_EXIT(
        {
            ScreenShown = true;
            ShowTopRowAtExit();
            CtrlBreakPending = true;
            KeyAvailable();
        },
        testing::ExitedWithCode(255), "^\\[\\^C");
}

TEST_F(MachineDeathTest, CtrlBreakWithoutTerminalGoesToOutput) {
    // ScreenShown is not set here, so ^C goes to standard output with a line end. The waiting 'x'
    // does not hold the break back.
    EXPECT_EXIT(
        {
            MessagesToStandardError();
            PutKeyEvent('x', 0);
            CtrlBreakPending = true;
            ReadKeyCode();
        },
        testing::ExitedWithCode(255), "^\\^C\r\n$");
}

TEST_F(MachineDeathTest, RunTimeErrorOnTheScreenAtTheCursor) {
    // The message starts at column 1 of row 3, where the cursor was put. The 22 columns read hold
    // the 21 characters matched and one of the place.
    EXPECT_EXIT(
        {
            ScreenShown = true;
            std::atexit([] { std::fprintf(stderr, "[%s]", ScreenText(3, 3, 1, 22)[0].c_str()); });
            MoveCursor(1, 3);
            RunErrorExit(203);
        },
        testing::ExitedWithCode(203), "^\\[Runtime error 203 at ");
}
