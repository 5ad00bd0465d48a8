// A picture decoded as a reader of its file hands it over: its two ends, then windows of a given
// size from wherever the decoder asks, each a copy of the file's bytes in a block of its own, so
// that a byte taken from beyond a window, or from one handed before, is a read out of bounds for
// the sanitizers. For the decoder's tests and its fuzz target, which hold it against the decode of
// the whole file in memory.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/pcx_picture.h"

// A decode and what it gave.
struct WindowedDecode {
    std::string refusal;
    PcxPicture picture;           // as it stands after its last row
    std::vector<uint8_t> pixels;  // every row decoded, one after another
    std::vector<uint8_t> held;    // the window last handed over
};

// The bytes the picture wants, in a new block: window of them, or more where it wants more.
inline void HandWindow(const uint8_t* file, size_t size, size_t window, WindowedDecode& decode) {
    PcxPicture& picture = decode.picture;
    size_t count = size_t(std::min<uint64_t>(std::max(window, picture.wanted_bytes), size - picture.wanted_at));
    decode.held = std::vector<uint8_t>(file + picture.wanted_at, file + picture.wanted_at + count);
    SetPcxWindow(picture, decode.held.data(), count);
}

// Decodes the file (skipping the rows' pixels where skip), window bytes at a time.
inline WindowedDecode DecodeInWindows(const uint8_t* file, size_t size, size_t window, bool skip = false,
                                      const PaletteOverride& override = {}) {
    WindowedDecode decode;
    std::vector<uint8_t> first(file, file + std::min<size_t>(size, 128)), last;
    if (size >= 128 + PcxTailSize) last.assign(file + size - PcxTailSize, file + size);
    decode.refusal = OpenPcxPicture({first.data(), last.data(), size}, decode.picture, override);
    PcxPicture& picture = decode.picture;
    if (!decode.refusal.empty()) return decode;
    while (picture.wants_bytes) {
        HandWindow(file, size, window, decode);
        ReachPcxRows(picture);
    }
    std::vector<uint8_t> row(size_t(picture.width) * picture.channels);
    for (;;) {
        if (skip ? SkipPcxRow(picture) : DecodePcxRow(picture, row.data())) {
            if (!skip) decode.pixels.insert(decode.pixels.end(), row.begin(), row.end());
        } else if (picture.wants_bytes) {
            HandWindow(file, size, window, decode);
        } else {
            return decode;
        }
    }
}
