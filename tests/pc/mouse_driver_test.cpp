#include "pc/mouse_driver.h"
#include <gtest/gtest.h>
#include "pc/interrupts.h"
#include "pc/machine.h"

class MouseDriverTest : public testing::Test {
protected:
    void SetUp() override { ResetMachine(); }
};

TEST_F(MouseDriverTest, AnswersItsThreeRequests) {
    RegisterRecord regs {4, 0, 700, 0xFFFF, 0, 0, 0, 0, 0, 0};  // move beyond the right edge, to y -1
    CallInterrupt(MouseInterrupt, regs);
    QueueMouseEvent({-16, 24, LeftButtonBit});
    QueueMouseEvent({0, 0, 0});  // the release came with the press
    regs = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CallInterrupt(MouseInterrupt, regs);
    EXPECT_EQ(regs.bx, LeftButtonBit);  // the press is seen before its release
    EXPECT_EQ(regs.cx, 639 - 16);
    EXPECT_EQ(regs.dx, 24);
    regs.ax = ReadMouseRequest;
    CallInterrupt(MouseInterrupt, regs);
    EXPECT_EQ(regs.bx, 0);
    regs.ax = HidePointerRequest;
    CallInterrupt(MouseInterrupt, regs);
    EXPECT_FALSE(PointerShown);
}

static RegisterRecord ReadPointer() {
    RegisterRecord regs {};
    regs.ax = ReadMouseRequest;
    CallInterrupt(MouseInterrupt, regs);
    return regs;
}

// More movements than the driver's queue holds: those beyond it join the last one queued with
// the same buttons, so no movement is lost and one read sees their sum; a button change beyond
// it is never joined to a movement.
TEST_F(MouseDriverTest, MovementsBeyondTheQueueAreSummedAndAPressStaysApart) {
    constexpr int Queued = MouseQueueSize, Beyond = 8;
    for (int i = 0; i < Queued + Beyond; ++i) QueueMouseEvent({2, 1, 0});
    QueueMouseEvent({0, 0, LeftButtonBit});
    for (int i = 1; i < Queued; ++i) {
        RegisterRecord regs = ReadPointer();
        ASSERT_EQ(regs.cx, 320 + 2 * i) << i;
        ASSERT_EQ(regs.dx, 100 + i) << i;
    }
    RegisterRecord summed = ReadPointer();
    EXPECT_EQ(summed.cx, 320 + 2 * (Queued + Beyond));
    EXPECT_EQ(summed.dx, 100 + Queued + Beyond);
    EXPECT_EQ(summed.bx, 0);
    EXPECT_EQ(ReadPointer().bx, LeftButtonBit);
    EXPECT_FALSE(MouseEventsPending());
}

// The host reports cells: the first only sets the reference cell (its button change counts),
// later ones move the pointer 8 units a cell from it; the driver's reset forgets the cell.
TEST_F(MouseDriverTest, ReportedCellsMoveThePointerFromTheFirst) {
    ReportMouseCell(10, 5, LeftButtonBit);
    ReportMouseCell(12, 4, LeftButtonBit);
    ReportMouseCell(0, 9, 0);  // no cell: nothing
    RegisterRecord press = ReadPointer(), moved = ReadPointer();
    EXPECT_EQ(press.cx, 320);
    EXPECT_EQ(press.bx, LeftButtonBit);
    EXPECT_EQ(moved.cx, 320 + 16);
    EXPECT_EQ(moved.dx, 100 - 8);
    EXPECT_FALSE(MouseEventsPending());
    ResetMouseDriver();
    ReportMouseCell(30, 5, 0);  // a first report again: no movement, no button change
    EXPECT_FALSE(MouseEventsPending());
}
