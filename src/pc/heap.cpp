/*
 * Allocates emulated memory by recording only the blocks in use: the space between them is free,
 * so erasing an entry also merges the gaps beside it.
 */
#include "pc/heap.h"
#include <iterator>
#include <map>
#include "pc/exits.h"

uint32_t HeapStart = DefaultHeapStart;
uint32_t HeapEnd = DefaultHeapEnd;

static std::map<uint32_t, uint32_t> BlocksInUse;  // address -> size, in address order

static uint32_t Paragraphs(uint32_t size) { return (size + 15) & ~15u; }

void ResetHeap() {
    HeapStart = DefaultHeapStart;
    HeapEnd = DefaultHeapEnd;
    BlocksInUse.clear();
}

// First fit: the lowest gap between blocks in use that holds size bytes.
uint32_t GetHeapBlock(uint32_t size) {
    size = Paragraphs(size);
    uint32_t gap = HeapStart;
    for (auto [address, used] : BlocksInUse) {
        // With 0x20-byte blocks at 0x12000 and 0x12040, a request for 0x20 bytes stops at the
        // second with gap at 0x12020; without a break, gap ends up just past the last block.
        if (address - gap >= size) break;
        gap = address + used;
    }
    if (gap + size > HeapEnd) RunErrorExit(HeapExhaustedError);
    BlocksInUse[gap] = size;
    return gap;
}

void FreeHeapBlock(uint32_t address) { BlocksInUse.erase(address); }

uint32_t HeapBytesFree() {
    uint32_t used = 0;
    for (auto [address, size] : BlocksInUse) used += size;
    return HeapEnd - HeapStart - used;
}
