#include "boxkit/input.h"
#include <gtest/gtest.h>
#include <vector>
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"

constexpr uint8_t L = LeftButtonBit, R = RightButtonBit;

// What the mouse does, one event per read of the driver, as offsets from the centre where
// ReadInputKey puts the pointer; and the keys waiting before the read.
struct InputCase {
    const char* name;
    std::vector<MouseEvent> mouse;
    std::vector<uint8_t> keys;
    uint8_t code;
};

const InputCase InputCases[] = {
    {"Right328NoMove", {{8, 0, 0}, {0, 0, L}}, {}, KeyMouseLeftButton},  // dead zone, bounds included
    {"Right329", {{9, 0, 0}}, {}, KeyMouseRight},
    {"Left312NoMove", {{-8, 0, 0}, {0, 0, L}}, {}, KeyMouseLeftButton},
    {"Left311", {{-9, 0, 0}}, {}, KeyMouseLeft},
    {"Down108NoMove", {{0, 8, 0}, {0, 0, L}}, {}, KeyMouseLeftButton},
    {"Down109", {{0, 9, 0}}, {}, KeyMouseDown},
    {"Up92NoMove", {{0, -8, 0}, {0, 0, L}}, {}, KeyMouseLeftButton},
    {"Up91", {{0, -9, 0}}, {}, KeyMouseUp},
    {"RightDownIsDown", {{16, 16, 0}}, {}, KeyMouseDown},  // the vertical test comes last
    {"LeftUpIsUp", {{-16, -16, 0}}, {}, KeyMouseUp},
    {"ButtonBeatsMove", {{40, 0, L}}, {}, KeyMouseLeftButton},
    {"BothButtons", {{0, 0, L | R}}, {}, KeyMouseRightButton},
    {"KeyBeatsAll", {{40, 40, L | R}}, {'k'}, 'k'},
    {"KeyAlone", {}, {'q'}, 'q'},
};

class ReadInputKeyTest : public testing::TestWithParam<InputCase> {
    void SetUp() override { ResetMachine(); }
};

TEST_P(ReadInputKeyTest, GivesTheStrongestEvent) {
    LeftButtonDown = RightButtonDown = false;
    for (uint8_t key : GetParam().keys) QueueKeyEvent(key, 0);
    for (MouseEvent event : GetParam().mouse) QueueMouseEvent(event);
    EXPECT_EQ(ReadInputKey(), GetParam().code);
    EXPECT_EQ(LastKey, GetParam().code);
    EXPECT_FALSE(ExtendedKey);
}

INSTANTIATE_TEST_SUITE_P(Input, ReadInputKeyTest, testing::ValuesIn(InputCases),
                         [](const auto& info) { return std::string(info.param.name); });

class InputTest : public testing::Test {
protected:
    void SetUp() override {
        ResetMachine();
        LeftButtonDown = RightButtonDown = false;
    }
};

TEST_F(InputTest, HeldButtonIsReportedOnceAndWaitedOut) {
    QueueMouseEvent({0, 0, L});
    EXPECT_EQ(ReadInputKey(), KeyMouseLeftButton);
    QueueMouseEvent({0, 0, L});    // still held
    QueueMouseEvent({30, 0, 0});   // released, then moved
    EXPECT_EQ(ReadInputKey(), KeyMouseRight);
    EXPECT_FALSE(LeftButtonDown);
}

TEST_F(InputTest, WithoutDriverKeysComeStraightFromTheKeyboard) {
    InstallInterruptHandlers(false);
    QueueMouseEvent({0, 0, L});  // ignored: nobody asks the driver
    QueueKeyEvent(0, 59);          // F1
    EXPECT_EQ(ReadInputKey(), 0);
    EXPECT_TRUE(ExtendedKey);
    EXPECT_EQ(ReadInputKey(), 59);
    EXPECT_FALSE(ExtendedKey);
    EXPECT_TRUE(MouseEventsPending());
}

TEST_F(InputTest, PresenceComesFromTheVectorAlone) {
    EXPECT_TRUE(MousePresent());
    SetVector(MouseInterrupt, 0, 0);
    EXPECT_FALSE(MousePresent());
    SetVector(MouseInterrupt, 0x9000, 0x0010);  // somewhere that holds a bare interrupt return
    Memory[0x90010] = 0xCF;
    EXPECT_FALSE(MousePresent());
    Memory[0x90010] = 0x55;  // the same place, now with code in it: nothing is cached
    EXPECT_TRUE(MousePresent());
}

TEST_F(InputTest, RequestBlockKeepsWhatTheDriverReturned) {
    QueueMouseEvent({5, 7, R});
    MouseRead(MouseX, MouseY, LeftButtonDown, RightButtonDown);
    EXPECT_EQ(MouseX, 325);
    EXPECT_EQ(MouseY, 107);
    EXPECT_TRUE(RightButtonDown);
    MouseHide();  // sets AX only; the rest goes as the last request left it
    EXPECT_EQ(MouseRequest.ax, 2);
    EXPECT_EQ(MouseRequest.bx, R);
    EXPECT_EQ(MouseRequest.cx, 325);
    EXPECT_FALSE(PointerShown);
}

TEST_F(InputTest, FlushDropsTypeAheadAndAHalfReadExtendedKey) {
    QueueKeyEvent(0, 72);
    QueueKeyEvent('a', 0);
    EXPECT_EQ(ReadKeyCode(), 0);  // the scan code is still held
    LeftButtonDown = true;
    QueueMouseEvent({0, 0, L});
    QueueMouseEvent({0, 0, 0});
    FlushInput();
    EXPECT_FALSE(KeyAvailable());
    EXPECT_FALSE(LeftButtonDown);
    EXPECT_EQ(LastKey, KeyNone);
}
