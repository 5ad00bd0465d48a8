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
    CallInterrupt(0x33, regs);
    QueueMouseEvent({-16, 24, LeftButtonBit});
    QueueMouseEvent({0, 0, 0});  // the release came with the press
    regs = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    CallInterrupt(0x33, regs);
    EXPECT_EQ(regs.bx, LeftButtonBit);  // the press is seen before its release
    EXPECT_EQ(regs.cx, 639 - 16);
    EXPECT_EQ(regs.dx, 24);
    regs.ax = 3;
    CallInterrupt(0x33, regs);
    EXPECT_EQ(regs.bx, 0);
    regs.ax = 2;
    CallInterrupt(0x33, regs);
    EXPECT_FALSE(PointerShown);
}
