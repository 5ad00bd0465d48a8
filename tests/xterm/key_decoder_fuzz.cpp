// Fuzzes the xterm input decoder, both as a terminal's bytes and as a piped stream of keys. The
// first two bytes choose where the rest is cut; the rest is the input. Cut there, it must
// decode exactly as it does in pieces of a fixed length (same key codes, same Ctrl-Break, same
// mouse driver reads), never put more key events than it was given bytes, and give only whole
// key events: every extended key is one a PC BIOS gives. A stream's ASCII byte is a key of its
// own: after it, nothing begun before may still wait. The keyboard is drained after every piece.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "xterm/key_decoder.h"

namespace {

// Longer than the keyboard buffer, so that pieces also go through the queue; far below the
// queue's bound, so that nothing is dropped.
constexpr size_t MostPerPiece = 4 * KeyBufferSize;

struct ScanRange {
    int first, last;
};

// The extended keys the decoder may give, as the PC numbers them; written out here on their
// own rather than taken from the decoder, so that a wrong entry there shows.
const ScanRange PcExtendedKeys[] = {
    {3, 3},      // Ctrl-2 (Ctrl-@)
    {14, 15},    // Alt-Backspace, Shift-Tab
    {16, 27},    // Alt-Q .. Alt-]
    {28, 28},    // Alt-Enter
    {30, 41},    // Alt-A .. Alt-`
    {43, 53},    // Alt-\ .. Alt-/
    {59, 68},    // F1 .. F10
    {71, 73},    // Home, Up, PgUp
    {75, 75},    // Left
    {77, 77},    // Right
    {79, 83},    // End, Down, PgDn, Insert, Delete
    {84, 113},   // Shift-, Ctrl- and Alt-F1 .. F10
    {115, 119},  // Ctrl-Left, Ctrl-Right, Ctrl-End, Ctrl-PgDn, Ctrl-Home
    {120, 131},  // Alt-1 .. Alt-=
    {132, 141},  // Ctrl-PgUp; F11, F12 alone and with Shift, Ctrl, Alt; Ctrl-Up
    {145, 148},  // Ctrl-Down, Ctrl-Insert, Ctrl-Delete, Ctrl-Tab
    {151, 153},  // Alt-Home, Alt-Up, Alt-PgUp
    {155, 155},  // Alt-Left
    {157, 157},  // Alt-Right
    {159, 163},  // Alt-End, Alt-Down, Alt-PgDn, Alt-Insert, Alt-Delete
    {165, 165},  // Alt-Tab
};

struct Outcome {
    std::vector<int> codes;        // as ReadKeyCode gives them
    bool ctrl_break = false;
    std::vector<int> mouse_reads;  // x, y, buttons of each read until none is pending
    bool operator==(const Outcome&) const = default;
};

}  // namespace

static void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "key decoder: %s\n", what);
    std::abort();
}

static bool IsPcExtendedKey(int scan_code) {
    for (const ScanRange& range : PcExtendedKeys) {
        if (scan_code >= range.first && scan_code <= range.last) return true;
    }
    return false;
}

// Takes what the decoder handed in since the last drain; returns how many key events it was.
static size_t Drain(Outcome& outcome) {
    size_t events = 0;
    if (CtrlBreakPending) outcome.ctrl_break = true;
    CtrlBreakPending = false;  // a key read would act on it and end the process
    while (KeyAvailable()) {
        int code = ReadKeyCode();
        outcome.codes.push_back(code);
        ++events;
        if (code != 0) continue;
        Require(KeyAvailable(), "an extended key without its scan code");
        int scan_code = ReadKeyCode();
        Require(IsPcExtendedKey(scan_code), "an extended key the PC does not have");
        outcome.codes.push_back(scan_code);
    }
    return events;
}

static void ReadMouse(Outcome& outcome) {
    do {
        RegisterRecord regs {};
        regs.ax = ReadMouseRequest;
        MouseDriver(regs);
        outcome.mouse_reads.insert(outcome.mouse_reads.end(), {regs.cx, regs.dx, regs.bx});
    } while (MouseEventsPending());
}

// Decodes the input in pieces of the given lengths, taken in turn and over again, as the
// terminal host's reads would cut it (stream: as its reads of a pipe would). The key events so
// far are never more than the bytes.
static Outcome DecodeInPieces(const uint8_t* input, size_t size,
                              const std::vector<size_t>& lengths, bool stream) {
    ClearKeyboard();
    ResetMouseDriver();
    ResetDecoder();
    Outcome outcome;
    size_t turn = 0, events = 0;
    for (size_t done = 0; done < size; ++turn) {
        size_t length = std::min(lengths[turn % lengths.size()], size - done);
        if (stream) {
            DecodeStreamInput(input + done, length);
            Require(input[done + length - 1] >= 0x80 || !DecoderWaiting(), "a stream waits after an ASCII byte");
        } else {
            DecodeInput(input + done, length);
        }
        done += length;
        events += Drain(outcome);
        Require(events <= done, "more key events than bytes");
    }
    DecodeIdle();
    Require(!DecoderWaiting(), "still waiting after DecodeIdle");
    events += Drain(outcome);
    Require(events <= std::max(size, size_t(1)), "more key events than bytes");
    ReadMouse(outcome);
    return outcome;
}

// Piece lengths from 1 to the most the host passes, chosen by a small generator from the seed.
static std::vector<size_t> CutLengths(uint32_t seed, size_t size) {
    std::vector<size_t> lengths;
    for (size_t total = 0; total < size; total += lengths.back()) {
        seed = seed * 1103515245u + 12345u;
        lengths.push_back(1 + (seed >> 16) % MostPerPiece);
    }
    return lengths.empty() ? std::vector<size_t>{1} : lengths;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t seed = uint32_t(data[0]) << 8 | data[1];
    const uint8_t* input = data + 2;
    size -= 2;
    for (bool stream : {false, true}) {
        Outcome fixed = DecodeInPieces(input, size, {MostPerPiece}, stream);
        Outcome cut = DecodeInPieces(input, size, CutLengths(seed, size), stream);
        Require(cut == fixed, "cutting the input elsewhere changed what it decodes to");
    }
    return 0;
}
