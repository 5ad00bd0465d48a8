#include "pc/keyboard.h"
#include <gtest/gtest.h>
#include "pc/machine.h"

class KeyboardTest : public testing::Test {
protected:
    void SetUp() override { ResetMachine(); }
};

TEST_F(KeyboardTest, ExtendedKeyIsTwoReads) {
    QueueKeyEvent('a', 30);
    QueueKeyEvent(0, 72);  // Up
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyCode(), 'a');
    EXPECT_EQ(ReadKeyCode(), 0);
    EXPECT_TRUE(KeyAvailable());  // the scan code is held
    EXPECT_EQ(ReadKeyCode(), 72);
    EXPECT_FALSE(KeyAvailable());
}

// Keys beyond the buffer wait in the queue and come in order; beyond the queue they are dropped.
TEST_F(KeyboardTest, KeysQueueAheadOfTheBufferUpToTheBoundAndEndedInputReadsEsc) {
    constexpr int Held = KeyBufferSize + KeyQueueSize;
    EXPECT_EQ(KeyRoom(), Held);
    for (int i = 0; i < Held; ++i) ASSERT_TRUE(QueueKeyEvent(uint8_t(i % 251 + 1), 0)) << i;
    EXPECT_EQ(KeyRoom(), 0);
    EXPECT_FALSE(QueueKeyEvent('!', 0));
    for (int i = 0; i < Held; ++i) ASSERT_EQ(ReadKeyCode(), i % 251 + 1) << i;
    EXPECT_EQ(ReadKeyCode(), 27);
    EXPECT_FALSE(KeyAvailable());
}

// What was typed earlier never acts later: dropping takes the queue with the buffer, and keys
// handed in afterwards come first.
TEST_F(KeyboardTest, DropTakesTheQueueToo) {
    for (int i = 0; i < KeyBufferSize + 3; ++i) QueueKeyEvent('x', 0);
    DropKeyEvents();
    EXPECT_FALSE(KeyAvailable());
    QueueKeyEvent('a', 0);
    EXPECT_EQ(ReadKeyCode(), 'a');
    EXPECT_EQ(ReadKeyCode(), 27);
}
