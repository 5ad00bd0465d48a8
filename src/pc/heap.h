// The heap: blocks taken from the emulated free memory between the end of the program and the
// start of video memory. Running out ends the program with run-time error 203.
#pragma once
#include <cstdint>

constexpr uint32_t DefaultHeapStart = 0x12000;  // above the program's code and data
constexpr uint32_t DefaultHeapEnd = 0xA0000;    // the top of conventional memory

extern uint32_t HeapStart;  // linear address of the first free byte
extern uint32_t HeapEnd;    // one past the last; tests lower it to run out sooner

void ResetHeap();  // every block free, default bounds
uint32_t GetHeapBlock(uint32_t size);  // linear address of a free block; RunErrorExit(203) when none
void FreeHeapBlock(uint32_t address);  // a block GetHeapBlock gave
uint32_t HeapBytesFree();  // for tests that check every block comes back
