/*
 * Passes register records through CallInterrupt and checks which fields the emulated services
 * change. The tests fill a RegisterRecord, call a vector and compare what came back; the last one
 * needs a child process, because there the call ends the program.
 */
#include "pc/interrupts.h"
#include <gtest/gtest.h>
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/exits.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "support/exits.h"

class InterruptsTest : public testing::Test {
protected:
    void SetUp() override { ResetMachine(); }
};

TEST_F(InterruptsTest, InterruptCallsKeepRegistersTheyDoNotAnswer) {
    // AH 35h asks DOS for the vector numbered in AL, here 33h. The answer comes in ES:BX, so only
    // those two are not compared with their old values.
    RegisterRecord regs {0x3533, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888, 0x0202};
    CallInterrupt(DosInterrupt, regs);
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
    CallInterrupt(VideoInterrupt, regs);
    EXPECT_EQ(CursorColumn(), 8);
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(regs.dx, 0x0307);
    EXPECT_EQ(regs.cx, 0x2222);
}

TEST_F(InterruptsTest, BareReturnVectorDoesNothing) {
    InstallInterruptHandlers(false);
    uint16_t segment, offset;
    GetInterruptVector(MouseInterrupt, segment, offset);
    EXPECT_EQ(Memory[LinearAddress(segment, offset)], InterruptReturnOpcode);
    // Request 3 would answer in BX and CX; the nines survive only if no driver ran.
    RegisterRecord regs {3, 9, 9, 9, 0, 0, 0, 0, 0, 0};
    CallInterrupt(MouseInterrupt, regs);
    EXPECT_EQ(regs.bx, 9);
    EXPECT_EQ(regs.cx, 9);
}

using InterruptsDeathTest = InterruptsTest;

TEST_F(InterruptsDeathTest, VectorWithoutHandlerIsARunTimeError) {
    EXPECT_EXIT(
        {
            MessagesToStandardError();
            RegisterRecord regs {};
            CallInterrupt(0x16, regs);
        },
        testing::ExitedWithCode(UnhandledInterruptError), "^Runtime error 250 at CallInterrupt");
}
