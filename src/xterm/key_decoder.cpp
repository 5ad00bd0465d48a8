#include "xterm/key_decoder.h"
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include "pc/codepage.h"
#include "pc/host_calls.h"

// How the decoder reads the bytes of a sequence, in one rule: a sequence ends at its last byte,
// or just before the first byte that cannot continue it. That byte is not part of the broken
// sequence: it decodes afresh, so an Esc starts the next sequence, a control key still counts,
// and garbage is dropped alone. Once an Esc has come, every printable byte can continue the
// sequence (as a parameter or a final byte), so no part of an unknown sequence is ever typed.
// A broken sequence gives no key, and a byte completes at most one that does, so the key
// events never outnumber the bytes. Esc and Esc Esc are the sequences that are whole and may
// yet go on: they wait for DecodeIdle, and a byte no Alt key has (a control byte, a UTF-8
// character), or a mouse report (no key, so nothing Alt can go with), makes them keys of
// their own first: an Esc is never swallowed by what follows it. Esc Esc is two Esc keys (a
// terminal sends each Esc typed alone, and ssh or tmux may pass two in one read); only before
// the start of a sequence is the first Esc rxvt's Alt prefix, which its Alt-cursor keys send.

namespace {

constexpr uint8_t Esc = 0x1B;

// Modifier bits as xterm numbers them: its parameter is 1 + the sum of the keys held.
constexpr uint8_t ShiftHeld = 1, AltHeld = 2, CtrlHeld = 4;

// The PC's scan codes for an extended key alone, with Shift, with Ctrl and with Alt. When
// several are held the PC takes Alt, then Ctrl, then Shift. Shift leaves the cursor and
// editing keys as they are.
struct PcKey {
    uint8_t plain, shift, ctrl, alt;
};
constexpr PcKey Up{72, 72, 141, 152}, Down{80, 80, 145, 160}, Left{75, 75, 115, 155},
    Right{77, 77, 116, 157}, Home{71, 71, 119, 151}, End{79, 79, 117, 159},
    PageUp{73, 73, 132, 153}, PageDown{81, 81, 118, 161}, Insert{82, 82, 146, 162},
    Delete{83, 83, 147, 163}, BackTab{15, 15, 148, 165};
constexpr PcKey F1{59, 84, 94, 104}, F2{60, 85, 95, 105}, F3{61, 86, 96, 106},
    F4{62, 87, 97, 107}, F5{63, 88, 98, 108}, F6{64, 89, 99, 109}, F7{65, 90, 100, 110},
    F8{66, 91, 101, 111}, F9{67, 92, 102, 112}, F10{68, 93, 103, 113},
    F11{133, 135, 137, 139}, F12{134, 136, 138, 140};

// What a terminal sends for a key, the modifiers that form implies, and the key. A sequence is
// looked up after its modifier parameter (xterm's "ESC [ 1 ; m X", "ESC [ n ; m ~") and rxvt's
// modified final bytes ('$' Shift, '^' Ctrl, '@' both, in place of '~') have come off it.
struct KeySequence {
    const char* bytes;
    PcKey key;
    uint8_t modifiers = 0;
};
const KeySequence KeySequences[] = {
    {"\x1b[A", Up},       {"\x1bOA", Up},                              // xterm, VT220
    {"\x1b[a", Up, ShiftHeld}, {"\x1bOa", Up, CtrlHeld},               // rxvt
    {"\x1b[B", Down},     {"\x1bOB", Down},
    {"\x1b[b", Down, ShiftHeld}, {"\x1bOb", Down, CtrlHeld},
    {"\x1b[C", Right},    {"\x1bOC", Right},
    {"\x1b[c", Right, ShiftHeld}, {"\x1bOc", Right, CtrlHeld},
    {"\x1b[D", Left},     {"\x1bOD", Left},
    {"\x1b[d", Left, ShiftHeld}, {"\x1bOd", Left, CtrlHeld},
    {"\x1b[H", Home},     {"\x1bOH", Home},
    {"\x1b[1~", Home},    {"\x1b[7~", Home},                           // VT220 and Linux; rxvt
    {"\x1b[F", End},      {"\x1bOF", End},
    {"\x1b[4~", End},     {"\x1b[8~", End},                            // VT220 and Linux; rxvt
    {"\x1b[2~", Insert},  {"\x1b[3~", Delete},
    {"\x1b[5~", PageUp},  {"\x1b[6~", PageDown},
    {"\x1b[Z", BackTab},                                               // Shift-Tab
    {"\x1bOP", F1},       {"\x1b[P", F1},                              // SS3; xterm's modified form
    {"\x1bOQ", F2},       {"\x1b[Q", F2},
    {"\x1bOR", F3},       {"\x1b[R", F3},
    {"\x1bOS", F4},       {"\x1b[S", F4},
    {"\x1b[11~", F1},     {"\x1b[12~", F2},                            // rxvt, old xterm
    {"\x1b[13~", F3},     {"\x1b[14~", F4},
    {"\x1b[[A", F1},      {"\x1b[[B", F2},                             // the Linux console
    {"\x1b[[C", F3},      {"\x1b[[D", F4},      {"\x1b[[E", F5},
    {"\x1b[15~", F5},     {"\x1b[17~", F6},     {"\x1b[18~", F7},
    {"\x1b[19~", F8},     {"\x1b[20~", F9},     {"\x1b[21~", F10},
    {"\x1b[23~", F11},    {"\x1b[24~", F12},
    // F13..F20: rxvt sends them for Shift-F3..Shift-F10 (its Shift-F1 and Shift-F2 are F11 and
    // F12, which are taken as those keys, being far more common).
    {"\x1b[25~", F3, ShiftHeld},  {"\x1b[26~", F4, ShiftHeld},
    {"\x1b[28~", F5, ShiftHeld},  {"\x1b[29~", F6, ShiftHeld},
    {"\x1b[31~", F7, ShiftHeld},  {"\x1b[32~", F8, ShiftHeld},
    {"\x1b[33~", F9, ShiftHeld},  {"\x1b[34~", F10, ShiftHeld},
};

// Alt with a character key: the PC gives 0 and the key's scan code, with Shift or without.
// Along a row of the keyboard the scan codes run on by one, so a row is its keys and the first
// code (the digit row's Alt codes start at 120). Esc '[' and Esc 'O' begin sequences instead.
struct AltRow {
    const char* keys;
    uint8_t first_scan_code;
};
const AltRow AltRows[] = {
    {"1234567890-=", 120}, {"!@#$%^&*()_+", 120},  // the digit row, unshifted and shifted
    {"qwertyuiop[]", 16},  {"QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", 30},  {"ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", 43},  {"|ZXCVBNM<>?", 43},
    {"\b", 14},  {"\x7f", 14},                     // Backspace, as either byte
    {"\r", 28},  {"\n", 28},                       // Enter
    {"\t", 165},                                   // Tab
};
constexpr uint8_t CtrlTwoScanCode = 3;  // Ctrl-2, the PC's Ctrl-@, which terminals send as 0

enum class Stage : uint8_t {
    Ground,         // between sequences
    Escape,         // an Esc came: Alt with a key, the start of CSI or SS3, or Esc itself
    Control,        // inside CSI ("ESC [") or SS3 ("ESC O"): parameters, then a final byte
    LinuxFunction,  // "ESC [ [": the Linux console's F1..F5, one byte to come
    OldMouse,       // "ESC [ M": a mouse report in raw bytes, some still to come
    Utf8,           // a UTF-8 lead byte came: continuation bytes to come
};

constexpr int MaxParameters = 3;       // the SGR mouse report has the most
constexpr int ParameterCap = 10000;    // a longer number is no key and no cell: keep it bounded
constexpr int MotionBit = 32, WheelBit = 64;

}  // namespace

static Stage Decoding = Stage::Ground;  // what the bytes so far have begun
static bool AltPrefix;                  // Esc Esc: an Esc key, or Alt with the sequence the second Esc begins
static char Introducer;                 // '[' for CSI, 'O' for SS3
static char Marker;                     // a private marker before the parameters: '<' for SGR mouse
static int Parameters[MaxParameters];
static int ParameterCount;              // 0 until a parameter byte comes
static bool Malformed;                  // a byte no key has came: the sequence ends as nothing
static char Utf8Bytes[4];               // the UTF-8 character's bytes so far
static size_t Utf8Count, Utf8Needed;    // how many came, and how many it takes
static uint8_t RawMouse[3];             // the raw bytes of an X10 mouse report so far
static int RawMouseCount;

static void DecodeGround(uint8_t byte);

// The Esc, or Esc Esc, that came before as keys of their own.
static void PutEscSoFar() {
    if (AltPrefix) QueueKeyEvent(EscKey, 0);
    QueueKeyEvent(EscKey, 0);
    AltPrefix = false;
}

// A mouse report is no key, so an Esc before its own cannot be Alt with it: the user pressed
// Esc as the mouse moved, and the Esc is a key of its own.
static void PutEscBeforeReport() {
    if (AltPrefix) QueueKeyEvent(EscKey, 0);
    AltPrefix = false;
}

// The sequence under way cannot take this byte: it is dropped, and the byte decodes afresh.
static void Break(uint8_t byte) {
    Decoding = Stage::Ground;
    DecodeGround(byte);
}

static bool IsPrintable(uint8_t byte) { return byte >= 0x20 && byte < 0x7F; }

static uint8_t ScanCodeWith(const PcKey& key, uint8_t modifiers) {
    if (modifiers & AltHeld) return key.alt;
    if (modifiers & CtrlHeld) return key.ctrl;
    if (modifiers & ShiftHeld) return key.shift;
    return key.plain;
}

// Whether a table entry spells a sequence taken apart: Esc, the introducer ("[", "O", or the
// Linux console's "[["), the number unless it is 0, and the final byte.
static bool Spells(std::string_view bytes, std::string_view introducer, int number, char final) {
    if (!bytes.starts_with(char(Esc))) return false;
    bytes.remove_prefix(1);
    if (!bytes.starts_with(introducer)) return false;
    bytes.remove_prefix(introducer.size());
    if (number != 0) {
        int spelled = 0;
        auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), spelled);
        if (error != std::errc() || spelled != number) return false;
        bytes.remove_prefix(size_t(end - bytes.data()));
    }
    return bytes.size() == 1 && bytes[0] == final;
}

// A sequence without its modifiers, as KeySequences spells it; an unknown one is dropped.
static void PutTableKey(std::string_view introducer, int number, char final, uint8_t modifiers) {
    for (const KeySequence& sequence : KeySequences) {
        if (!Spells(sequence.bytes, introducer, number, final)) continue;
        QueueKeyEvent(0, ScanCodeWith(sequence.key, uint8_t(modifiers | sequence.modifiers)));
        return;
    }
}

static uint8_t AltScanCode(uint8_t byte) {
    for (const AltRow& row : AltRows) {
        size_t at = std::string_view(row.keys).find(char(byte));
        if (at != std::string_view::npos) return uint8_t(row.first_scan_code + at);
    }
    return 0;
}

static uint8_t TypedCharacter(uint8_t byte) {
    if (byte == '\n') return EnterKey;  // whichever of the two the terminal sends
    if (byte == 0x7F) return BackspaceKey;  // likewise
    return byte;
}

static void StartUtf8(uint8_t byte) {
    Utf8Needed = Utf8Length(byte);
    if (Utf8Needed == 0) return;  // a continuation byte with no lead, or a byte UTF-8 never uses: dropped
    Decoding = Stage::Utf8;
    Utf8Bytes[0] = char(byte);
    Utf8Count = 1;
}

static void DecodeGround(uint8_t byte) {
    if (byte == Esc) {
        Decoding = Stage::Escape;
        AltPrefix = false;
    } else if (byte == 3) {
        RaiseCtrlBreak();  // Ctrl-C is the PC's Ctrl-Break: no key
    } else if (byte == 0) {
        QueueKeyEvent(0, CtrlTwoScanCode);
    } else if (byte < 0x80) {
        QueueKeyEvent(TypedCharacter(byte), 0);
    } else {
        StartUtf8(byte);
    }
}

static void DecodeUtf8(uint8_t byte) {
    if ((byte & 0xC0) != 0x80) return Break(byte);
    Utf8Bytes[Utf8Count++] = char(byte);
    if (Utf8Count < Utf8Needed) return;
    Decoding = Stage::Ground;
    Utf8Char typed = FrontUtf8Char(std::string_view(Utf8Bytes, Utf8Count));
    int code = typed.length == 0 ? -1 : Cp437OfUnicode(typed.code_point);
    if (code >= 0) QueueKeyEvent(uint8_t(code), 0);
}

static void StartControl(uint8_t introducer) {
    Decoding = Stage::Control;
    Introducer = char(introducer);
    Marker = 0;
    std::fill(std::begin(Parameters), std::end(Parameters), 0);
    ParameterCount = 0;
    Malformed = false;
}

static void DecodeEscape(uint8_t byte) {
    if (byte == '[' || byte == 'O') return StartControl(byte);
    if (AltPrefix) {
        QueueKeyEvent(EscKey, 0);  // no sequence begins: the first Esc was a key, the second goes on alone
        AltPrefix = false;
    }
    if (byte == Esc) {
        AltPrefix = true;  // an Esc key, or Alt with the sequence this Esc begins
        return;
    }
    Decoding = Stage::Ground;
    uint8_t scan_code = AltScanCode(byte);
    if (scan_code != 0) {
        QueueKeyEvent(0, scan_code);
    } else if (!IsPrintable(byte)) {
        PutEscSoFar();  // no other control key and no UTF-8 byte has Alt: two keys came
        DecodeGround(byte);
    }
    // else the space bar, which has no Alt code: dropped with its Esc
}

static void AddParameterByte(uint8_t byte) {
    if (ParameterCount == 0) ParameterCount = 1;
    if (byte == ':') {
        Malformed = true;  // sub-parameters: no key has them
    } else if (byte == ';') {
        if (ParameterCount == MaxParameters) Malformed = true;
        else ++ParameterCount;
    } else {
        int& value = Parameters[ParameterCount - 1];
        value = std::min(value * 10 + (byte - '0'), ParameterCap);
    }
}

static void NoteMarker(uint8_t byte) {
    if (ParameterCount == 0 && Marker == 0) Marker = char(byte);
    else Malformed = true;
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4. Above 8 Meta is held, which the
// PC lacks, so the key is dropped.
static bool AddModifiers(int parameter, uint8_t& modifiers) {
    if (parameter > 8) return false;
    if (parameter >= 2) modifiers |= uint8_t(parameter - 1);
    return true;
}

static uint8_t RxvtModifiers(uint8_t final) {
    if (final == '$') return ShiftHeld;
    if (final == '^') return CtrlHeld;
    if (final == '@') return CtrlHeld | ShiftHeld;
    return 0;
}

// A finished CSI or SS3 that names a key: "n ~" (or rxvt's "n $", "n ^", "n @") with an
// optional "; m", or a final letter with nothing or "1 ; m" before it.
static void PutSequenceKey(uint8_t final) {
    uint8_t modifiers = AltPrefix ? AltHeld : 0;
    bool numbered = std::strchr("~$^@", final) != nullptr;
    int number = Parameters[0];
    if (ParameterCount > 2 || (numbered ? number == 0 : number > 1)) return;
    if (ParameterCount == 2 && !AddModifiers(Parameters[1], modifiers)) return;
    if (numbered) modifiers |= RxvtModifiers(final);
    std::string_view introducer(&Introducer, 1);
    PutTableKey(introducer, numbered ? number : 0, numbered ? '~' : char(final), modifiers);
}

static uint8_t ButtonBit(int button_code) {
    if ((button_code & 3) == 0) return LeftButtonBit;
    if ((button_code & 3) == 2) return RightButtonBit;
    return 0;  // the middle button, which the driver does not have
}

// SGR mouse report: ESC [ < b ; column ; row, then M for a press or a motion, m for a
// release; columns and rows count from 1. b & 3 is the button (0 left, 1 middle, 2 right),
// b & 32 marks a motion and b & 64 the wheel; b & 4, 8 and 16 are Shift, Meta and Ctrl, which
// a PC mouse has no use for. A motion changes no button. A wheel report changes no button
// either, but still moves the reference cell, as it tells where the pointer is.
static void DecodeSgrMouseReport(uint8_t final) {
    PutEscBeforeReport();
    if (ParameterCount != 3 || (final != 'M' && final != 'm')) return;
    int code = Parameters[0];
    uint8_t buttons = ReportedButtons();
    if (!(code & (MotionBit | WheelBit))) {
        uint8_t bit = ButtonBit(code);
        buttons = final == 'm' ? uint8_t(buttons & ~bit) : uint8_t(buttons | bit);
    }
    ReportMouseCell(Parameters[1], Parameters[2], buttons);
}

static void FinishControl(uint8_t final) {
    Decoding = Stage::Ground;
    bool bare = ParameterCount == 0 && Marker == 0 && Introducer == '[';
    if (Malformed) return;
    if (Marker == '<') return DecodeSgrMouseReport(final);
    if (Marker != 0) return;  // a report the host never asked for
    if (bare && final == '[') {
        Decoding = Stage::LinuxFunction;
    } else if (bare && final == 'M') {
        Decoding = Stage::OldMouse;
        RawMouseCount = 0;
    } else {
        PutSequenceKey(final);
    }
}

// Parameter bytes 0x30..0x3F, intermediate bytes 0x20..0x2F, then a final byte 0x40..0x7E.
// rxvt's '$' (Shift) is an intermediate byte by that grammar, but ends its key sequences.
static void DecodeControl(uint8_t byte) {
    if (byte >= '0' && byte <= ';') return AddParameterByte(byte);
    if (byte >= '<' && byte <= '?') return NoteMarker(byte);
    if (byte == '$' || (byte >= 0x40 && byte <= 0x7E)) return FinishControl(byte);
    if (byte >= 0x20 && byte <= 0x2F) {
        Malformed = true;  // intermediate bytes: no key has them
        return;
    }
    Break(byte);
}

static void DecodeLinuxFunction(uint8_t byte) {
    if (!IsPrintable(byte)) return Break(byte);
    Decoding = Stage::Ground;
    PutTableKey("[[", 0, char(byte), AltPrefix ? AltHeld : 0);
}

// X10 mouse report, from a terminal without SGR reports: ESC [ M, then b, column and row as
// raw bytes, each 32 more than its value, columns and rows from 1. b is as in the SGR report,
// except that a release has b & 3 == 3 and does not say which button came up.
static void DecodeOldMouse(uint8_t byte) {
    if (byte < 0x20) return Break(byte);
    RawMouse[RawMouseCount++] = byte;
    if (RawMouseCount < 3) return;
    Decoding = Stage::Ground;
    PutEscBeforeReport();
    int code = RawMouse[0] - 32;
    uint8_t buttons = ReportedButtons();
    if (!(code & (MotionBit | WheelBit))) buttons = (code & 3) == 3 ? 0 : buttons | ButtonBit(code);
    ReportMouseCell(RawMouse[1] - 32, RawMouse[2] - 32, buttons);
}

void DecodeInput(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        switch (Decoding) {
        case Stage::Ground: DecodeGround(byte); break;
        case Stage::Escape: DecodeEscape(byte); break;
        case Stage::Control: DecodeControl(byte); break;
        case Stage::LinuxFunction: DecodeLinuxFunction(byte); break;
        case Stage::OldMouse: DecodeOldMouse(byte); break;
        case Stage::Utf8: DecodeUtf8(byte); break;
        }
    }
}

// A stream's bytes: each is one key as typed, but for a UTF-8 character's continuation bytes.
// No byte begins a sequence, so Esc is a key at once, whatever follows it.
void DecodeStreamInput(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        if (Decoding == Stage::Utf8 && (byte & 0xC0) == 0x80) {
            DecodeUtf8(byte);
            continue;
        }
        Decoding = Stage::Ground;  // a character cut short is dropped, as on a terminal
        if (byte == Esc) QueueKeyEvent(EscKey, 0);
        else DecodeGround(byte);
    }
}

bool DecoderWaiting() { return Decoding != Stage::Ground; }

// The keys the bytes so far may yet give beyond those the next bytes give: Esc Esc two, any
// other sequence begun one.
static int KeysWaiting() {
    if (Decoding == Stage::Escape && AltPrefix) return 2;
    return DecoderWaiting() ? 1 : 0;
}

size_t DecoderByteBudget(bool may_sleep) {
    int room = KeyRoom() - KeysWaiting();
    if (room <= 0 && may_sleep) return SIZE_MAX;
    return size_t(std::max(room, 0));
}

void DecodeIdle() {
    if (Decoding == Stage::Escape) PutEscSoFar();
    Decoding = Stage::Ground;
}

void ResetDecoder() {
    Decoding = Stage::Ground;
    AltPrefix = false;
}
