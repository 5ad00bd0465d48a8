#include "pc/keyboard.h"
#include <gtest/gtest.h>
#include "pc/machine.h"

class KeyboardTest : public testing::Test {
protected:
    void SetUp() override { ResetMachine(); }
};

TEST_F(KeyboardTest, ExtendedKeyIsTwoReads) {
    PutKeyEvent('a', 30);
    PutKeyEvent(0, 72);  // Up
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyCode(), 'a');
    EXPECT_EQ(ReadKeyCode(), 0);
    EXPECT_TRUE(KeyAvailable());  // the scan code is held
    EXPECT_EQ(ReadKeyCode(), 72);
    EXPECT_FALSE(KeyAvailable());
}

TEST_F(KeyboardTest, KeyBufferKeepsWhatFitsAndEndedInputReadsEsc) {
    for (int i = 0; i < KeyBufferSize; ++i) EXPECT_TRUE(PutKeyEvent(uint8_t('A' + i), 0));
    EXPECT_FALSE(PutKeyEvent('!', 0));
    EXPECT_EQ(KeyBufferRoom(), 0);
    for (int i = 0; i < KeyBufferSize; ++i) EXPECT_EQ(ReadKeyCode(), 'A' + i);
    EXPECT_EQ(ReadKeyCode(), 27);
    EXPECT_FALSE(KeyAvailable());
}
