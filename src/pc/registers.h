// The register record that software interrupts take and return, and its byte halves (AH is the
// high byte of AX, AL the low). A leaf: the interrupt handlers include this, not the dispatcher.
#pragma once
#include <cstdint>

struct RegisterRecord {
    uint16_t ax, bx, cx, dx, bp, si, di, ds, es, flags;
};

constexpr uint8_t HighByte(uint16_t word) { return uint8_t(word >> 8); }
constexpr uint8_t LowByte(uint16_t word) { return uint8_t(word); }
