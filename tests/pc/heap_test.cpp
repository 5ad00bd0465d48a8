#include "pc/heap.h"
#include <gtest/gtest.h>
#include "pc/machine.h"
#include "support/exits.h"

class HeapTest : public testing::Test {
protected:
    void SetUp() override { ResetMachine(); }
};

TEST_F(HeapTest, ReusesFreedBlocks) {
    uint32_t first = GetHeapBlock(4002);
    uint32_t second = GetHeapBlock(4002);
    EXPECT_GE(second, first + 4002);
    FreeHeapBlock(first);
    EXPECT_EQ(GetHeapBlock(4002), first);
    EXPECT_LE(second + 4002, HeapEnd);
}

// Whole paragraphs, so that no rounding hides a gap: a block that exactly fills the space left
// is given, whether that space is the top of the heap or a freed block between two in use.
TEST_F(HeapTest, GivesABlockThatExactlyFillsWhatIsLeft) {
    constexpr uint32_t Size = 4000;
    HeapEnd = HeapStart + 3 * Size;
    uint32_t first = GetHeapBlock(Size);
    uint32_t middle = GetHeapBlock(Size);
    EXPECT_EQ(GetHeapBlock(Size) + Size, HeapEnd);
    FreeHeapBlock(middle);
    EXPECT_EQ(GetHeapBlock(Size), middle);
    EXPECT_EQ(first, HeapStart);
}

using HeapDeathTest = HeapTest;

TEST_F(HeapDeathTest, ExhaustionIsError203) {
    EXPECT_EXIT(
        {
            MessagesToStandardError();
            HeapEnd = HeapStart + 6000;
            GetHeapBlock(4002);
            GetHeapBlock(4002);
        },
        testing::ExitedWithCode(203), "^Runtime error 203 at GetHeapBlock");
}
