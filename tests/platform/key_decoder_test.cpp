#include "platform/key_decoder.h"
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"

// Esc is written "\033" here: an octal escape stops after three digits, so "\033a" is Esc, 'a'
// (where "\x1ba" would be one character of value 0x1BA).

using Codes = std::vector<int>;  // as ReadKeyCode gives them: an extended key is 0, then its scan code

static void Decode(const std::string& bytes) {
    DecodeInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

static Codes DrainKeys() {
    Codes codes;
    while (KeyAvailable()) codes.push_back(ReadKeyCode());
    return codes;
}

// Decodes the pieces in turn and says whether any call put more key events than it had bytes.
static bool DecodeWithinOneEventPerByte(const std::vector<std::string>& pieces) {
    bool within = true;
    for (const std::string& piece : pieces) {
        int room = KeyBufferRoom();
        Decode(piece);
        within = within && room - KeyBufferRoom() <= int(piece.size());
    }
    return within;
}

struct KeyCase {
    const char* name;
    std::string bytes;
    Codes codes;
    bool waits = false;  // the input ends inside a sequence: DecodeIdle settles it
};

constexpr bool Waits = true;

const KeyCase KeyCases[] = {
    // Characters
    {"Printable", "aZ~ 0", {'a', 'Z', '~', ' ', '0'}},
    {"EnterAsCr", "\r", {13}},
    {"EnterAsLf", "\n", {13}},
    {"BackspaceAsDel", "\177", {8}},
    {"BackspaceAsBs", "\b", {8}},
    {"Tab", "\t", {9}},
    {"CtrlLetters", "\001\032\004", {1, 26, 4}},        // Ctrl-A, Ctrl-Z, Ctrl-D
    {"CtrlAt", std::string(1, '\0'), {0, 3}},           // the PC's Ctrl-2
    {"Utf8InCodePage", "\303\251\342\224\200", {130, 196}},  // é, ─
    {"Utf8NotInCodePage", "\342\202\254x", {'x'}},      // € is not in the code page
    {"Utf8FourBytes", "\360\237\230\200x", {'x'}},      // an emoji: dropped whole
    {"Utf8Overlong", "\300\257\340\200\257x", {'x'}},   // '/' in two and in three bytes
    {"Utf8Surrogate", "\355\240\200x", {'x'}},          // U+D800 is no character
    {"Utf8StrayContinuation", "\251x", {'x'}},
    {"Utf8CutByAscii", "\303x", {'x'}},                 // the lead is dropped, 'x' is typed
    {"Utf8CutByEsc", "\342\033[A", {0, 72}},            // the Esc begins the next key
    {"Utf8ControlGlyph", "\342\230\272x", {'x'}},       // ☺ is code 1, which would be Ctrl-A

    // Esc alone and Alt with a key
    {"LoneEsc", "\033", {27}, Waits},
    {"KeyThenLoneEsc", "a\033", {'a', 27}, Waits},
    {"AltEsc", "\033\033", {0, 1}, Waits},
    {"AltEscThenLoneEsc", "\033\033\033", {0, 1, 27}, Waits},
    {"AltLetter", "\033a\033A\033q\033m", {0, 30, 0, 30, 0, 16, 0, 50}},  // Shift changes nothing
    {"AltDigits", "\0331\0330\033-\033=", {0, 120, 0, 129, 0, 130, 0, 131}},
    {"AltShiftedDigit", "\033!\033)", {0, 120, 0, 129}},
    {"AltPunctuation", "\033;\033/\033\\\033`", {0, 39, 0, 53, 0, 43, 0, 41}},
    {"AltBackspace", "\033\177\033\b", {0, 14, 0, 14}},
    {"AltEnterAndTab", "\033\r\033\t", {0, 28, 0, 165}},
    {"AltWithDoubleEsc", "\033\033x", {0, 45}},         // Esc Esc x is Alt-X, not Esc and Alt-X
    {"AltSpaceDropped", "\033 x", {'x'}},               // the PC has no Alt code for it
    {"EscBeforeControlDropped", "\033\001", {1}},       // no Alt-Ctrl-A: the Ctrl-A counts
    {"EscBeforeUtf8Dropped", "\033\303\251", {130}},

    // Cursor and editing keys
    {"ArrowsCsi", "\033[A\033[B\033[C\033[D", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"ArrowsSs3", "\033OA\033OB\033OC\033OD", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"HomeEndLetters", "\033[H\033[F\033OH\033OF", {0, 71, 0, 79, 0, 71, 0, 79}},
    {"HomeEndVt220", "\033[1~\033[4~", {0, 71, 0, 79}},
    {"HomeEndRxvt", "\033[7~\033[8~", {0, 71, 0, 79}},
    {"InsertDeletePages", "\033[2~\033[3~\033[5~\033[6~", {0, 82, 0, 83, 0, 73, 0, 81}},
    {"ShiftTab", "\033[Z", {0, 15}},
    {"ShiftArrowXterm", "\033[1;2A", {0, 72}},         // Shift leaves a cursor key as it is
    {"CtrlArrowsXterm", "\033[1;5A\033[1;5B\033[1;5C\033[1;5D", {0, 141, 0, 145, 0, 116, 0, 115}},
    {"AltArrowsXterm", "\033[1;3A\033[1;3B\033[1;3C\033[1;3D", {0, 152, 0, 160, 0, 157, 0, 155}},
    {"CtrlShiftIsCtrl", "\033[1;6D", {0, 115}},
    {"CtrlAltIsAlt", "\033[1;7A", {0, 152}},
    {"AllThreeIsAlt", "\033[1;8C", {0, 157}},
    {"ShiftAltIsAlt", "\033[1;4B", {0, 160}},
    {"CtrlHomeEndXterm", "\033[1;5H\033[1;5F", {0, 119, 0, 117}},
    {"AltHomeEndSs3", "\033O1;3H\033O1;3F", {0, 151, 0, 159}},
    {"CtrlTildeKeys", "\033[2;5~\033[3;5~\033[5;5~\033[6;5~", {0, 146, 0, 147, 0, 132, 0, 118}},
    {"AltTildeKeys", "\033[2;3~\033[3;3~\033[5;3~\033[6;3~", {0, 162, 0, 163, 0, 153, 0, 161}},
    {"ShiftArrowsRxvt", "\033[a\033[b\033[c\033[d", {0, 72, 0, 80, 0, 77, 0, 75}},
    {"CtrlArrowsRxvt", "\033Oa\033Ob\033Oc\033Od", {0, 141, 0, 145, 0, 116, 0, 115}},
    {"RxvtModifiedFinals", "\033[2^\033[3$\033[7^\033[8@", {0, 146, 0, 83, 0, 119, 0, 117}},
    {"AltArrowRxvt", "\033\033[A", {0, 152}},          // rxvt puts Esc before the sequence
    {"AltCtrlArrowRxvt", "\033\033Od", {0, 155}},

    // Function keys
    {"F1ToF4Ss3", "\033OP\033OQ\033OR\033OS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1ToF5Rxvt", "\033[11~\033[12~\033[13~\033[14~\033[15~", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"F1ToF5Linux", "\033[[A\033[[B\033[[C\033[[D\033[[E", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"F6ToF10", "\033[17~\033[18~\033[19~\033[20~\033[21~", {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"F11F12", "\033[23~\033[24~", {0, 133, 0, 134}},
    {"ModifiedF1Xterm", "\033[1;2P\033[1;5P\033[1;3P", {0, 84, 0, 94, 0, 104}},
    {"ModifiedF4Xterm", "\033[1;2S\033[1;5S\033[1;3S", {0, 87, 0, 97, 0, 107}},
    {"ModifiedF5Xterm", "\033[15;2~\033[15;5~\033[15;3~", {0, 88, 0, 98, 0, 108}},
    {"ModifiedF10Xterm", "\033[21;2~\033[21;5~\033[21;3~", {0, 93, 0, 103, 0, 113}},
    {"ModifiedF11F12Xterm", "\033[23;2~\033[24;5~\033[23;3~\033[24;3~", {0, 135, 0, 138, 0, 139, 0, 140}},
    {"CtrlShiftF12IsCtrl", "\033[24;6~", {0, 138}},
    {"CtrlF1Rxvt", "\033[11^", {0, 94}},
    {"ShiftF11Rxvt", "\033[23$\033[24$", {0, 135, 0, 136}},
    {"ShiftF3ToF10Rxvt", "\033[25~\033[26~\033[28~\033[34~", {0, 86, 0, 87, 0, 88, 0, 93}},
    {"CtrlShiftF10Rxvt", "\033[34^", {0, 103}},         // Ctrl wins over the Shift of F20
    {"AltF1Rxvt", "\033\033[11~", {0, 104}},
    {"AltF1Linux", "\033\033[[A", {0, 104}},

    // Unknown and broken sequences: dropped whole, and what follows them decodes
    {"UnknownTilde", "\033[99~x", {'x'}},
    {"TildeWithoutNumber", "\033[~x", {'x'}},
    {"UnknownFinal", "\033[1;5Xx", {'x'}},
    {"UnknownSs3", "\033Ox", {}},
    {"UnknownLinux", "\033[[Zx", {'x'}},
    {"MetaModifier", "\033[1;9A\033[5;10~", {}},       // Meta: the PC has no such key
    {"LetterWithNumber", "\033[2A", {}},
    {"TooManyParameters", "\033[1;2;3;4Ax", {'x'}},
    {"SubParameters", "\033[1:5Ax", {'x'}},
    {"Intermediate", "\033[1 Ax", {'x'}},
    {"HugeNumber", "\033[99999999999999999999~x", {'x'}},
    {"DeviceAttributes", "\033[?1;2cx", {'x'}},         // a report the host never asked for
    {"BracketedPaste", "\033[200~hi\033[201~", {'h', 'i'}},
    {"CsiCutByEsc", "\033[1;\033[B", {0, 80}},
    {"CsiCutByControl", "\033[1;5\r", {13}},
    {"CsiCutByGarbage", "\033[1;5\377x", {'x'}},        // 0xFF ends it and is dropped alone
    {"CsiCutByUtf8", "\033[15\303\251", {130}},
    {"Ss3CutByEsc", "\033O\033OP", {0, 59}},
    {"LinuxCutByEsc", "\033[[\033[[E", {0, 63}},
    {"MouseReportTypesNothing", "a\033[<0;10;5Mb\033[<0;10;5mc", {'a', 'b', 'c'}},
    {"OldMouseReportTypesNothing", "a\033[M #%b", {'a', 'b'}},
    {"MouseWrongCount", "\033[<0;10Mx", {'x'}},
    {"MouseWrongFinal", "\033[<0;10;5Xx", {'x'}},
    {"MarkerLate", "\033[1<Ax", {'x'}},

    // Unfinished at the end: waits, then DecodeIdle drops it
    {"UnfinishedCsi", "\033[1;5", {}, Waits},
    {"UnfinishedSs3", "\033O", {}, Waits},
    {"UnfinishedLinux", "\033[[", {}, Waits},
    {"UnfinishedUtf8", "\342\224", {}, Waits},
    {"UnfinishedOldMouse", "\033[M ", {}, Waits},
};

class KeyDecodeTest : public testing::TestWithParam<KeyCase> {
    void SetUp() override { ResetMachine(); }  // module state is global: start clean
};

// Decodes the pieces, settles what waits, and gives the key codes.
static Codes CodesOf(const KeyCase& c, const std::vector<std::string>& pieces) {
    EXPECT_TRUE(DecodeWithinOneEventPerByte(pieces));
    EXPECT_EQ(DecoderWaiting(), c.waits);
    DecodeIdle();
    EXPECT_FALSE(DecoderWaiting());
    EXPECT_FALSE(CtrlBreakPending);  // a key read would end the program
    return CtrlBreakPending ? Codes{} : DrainKeys();
}

TEST_P(KeyDecodeTest, GivesKeyCodes) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(CodesOf(c, {c.bytes}), c.codes);
}

TEST_P(KeyDecodeTest, GivesTheSameCodesSplitAnywhere) {
    const KeyCase& c = GetParam();
    for (size_t split = 1; split < c.bytes.size(); ++split) {
        SCOPED_TRACE("split after byte " + std::to_string(split));
        ResetMachine();
        EXPECT_EQ(CodesOf(c, {c.bytes.substr(0, split), c.bytes.substr(split)}), c.codes);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal, KeyDecodeTest, testing::ValuesIn(KeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

class KeyDecoderTest : public testing::Test {
    void SetUp() override { ResetMachine(); }
};

TEST_F(KeyDecoderTest, EscWaitsUntilIdleAndIsAPrefixUntilThen) {
    Decode("\033");
    EXPECT_TRUE(DecoderWaiting());
    EXPECT_EQ(KeyBufferRoom(), KeyBufferSize);  // nothing yet: it may begin a sequence
    DecodeIdle();
    Decode("a");
    EXPECT_EQ(DrainKeys(), (Codes{27, 'a'}));  // settled first: Esc, then a plain 'a'
    Decode("\033");
    Decode("a");
    EXPECT_EQ(DrainKeys(), (Codes{0, 30}));  // not settled: Alt-A
}

struct BreakCase {
    const char* name;
    std::string bytes;
    Codes codes;
};

const BreakCase BreakCases[] = {
    {"BetweenKeys", "a\003b", {'a', 'b'}},   // raises Ctrl-Break, puts no key
    {"InsideCsi", "\033[1;\003x", {'x'}},    // ends the sequence and still counts
    {"AfterEsc", "\033\003", {}},            // no Alt-Ctrl-C on the PC: the Esc is dropped
};

class CtrlBreakTest : public testing::TestWithParam<BreakCase> {
    void SetUp() override { ResetMachine(); }
};

TEST_P(CtrlBreakTest, RaisesCtrlBreakAndPutsNoKey) {
    const BreakCase& c = GetParam();
    Decode(c.bytes);
    EXPECT_TRUE(CtrlBreakPending);
    CtrlBreakPending = false;  // a key read would act on it and end the program
    EXPECT_EQ(DrainKeys(), c.codes);
}

INSTANTIATE_TEST_SUITE_P(Terminal, CtrlBreakTest, testing::ValuesIn(BreakCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What one read of the mouse driver (interrupt 0x33, AX = 3) gives.
struct PointerRead {
    int x, y, buttons;
    bool operator==(const PointerRead&) const = default;
};

static void PrintTo(const PointerRead& read, std::ostream* out) {
    *out << "(" << read.x << ", " << read.y << ", buttons " << read.buttons << ")";
}

static PointerRead ReadMouse() {
    RegisterRecord regs {};
    regs.ax = 3;
    CallInterrupt(0x33, regs);
    return {regs.cx, regs.dx, regs.bx};
}

// The pointer starts at the centre, (320, 100); a cell is 8 units each way.
struct MouseCase {
    const char* name;
    std::string bytes;
    std::vector<PointerRead> reads;  // the last read of each run with the same buttons
};

#define SGR_REFERENCE "\033[<35;10;5M"  // motion with no button at column 10, row 5

const MouseCase MouseCases[] = {
    {"FirstReportOnlySetsTheCell", SGR_REFERENCE, {{320, 100, 0}}},
    {"FirstPressOnlySetsTheCell", "\033[<0;10;5M", {{320, 100, 0}}},
    {"MotionMovesEightUnitsACell", SGR_REFERENCE "\033[<35;13;3M", {{344, 84, 0}}},
    {"PressAndReleaseSeenByTwoReads", SGR_REFERENCE "\033[<0;10;5M\033[<0;10;5m",
     {{320, 100, 1}, {320, 100, 0}}},
    {"RightButton", SGR_REFERENCE "\033[<2;10;5M\033[<2;10;5m", {{320, 100, 2}, {320, 100, 0}}},
    {"BothButtonsReleasedInTurn", SGR_REFERENCE "\033[<0;10;5M\033[<2;10;5M\033[<0;10;5m",
     {{320, 100, 1}, {320, 100, 3}, {320, 100, 2}}},
    {"DragKeepsTheButton", SGR_REFERENCE "\033[<0;10;5M\033[<32;11;5M\033[<0;11;5m",
     {{328, 100, 1}, {328, 100, 0}}},
    {"MiddleButtonOnlyMoves", SGR_REFERENCE "\033[<1;11;5M\033[<1;11;5m", {{328, 100, 0}}},
    {"WheelOnlyMoves", SGR_REFERENCE "\033[<64;12;5M\033[<65;12;6M", {{336, 108, 0}}},
    {"ModifierBitsIgnored", SGR_REFERENCE "\033[<28;10;5M\033[<28;10;5m",  // Shift, Meta, Ctrl
     {{320, 100, 1}, {320, 100, 0}}},
    {"BrokenReportIgnored", SGR_REFERENCE "\033[<0;11M\033[<35;11;5M", {{328, 100, 0}}},
    {"ReportAmongKeys", SGR_REFERENCE "a\033[A\033[<35;9;5M", {{312, 100, 0}}},
    // X10: raw bytes of 32 + value; 'C' = motion, ' ' = left press, '#' = release, '*' = 10
    {"OldReportPressAndRelease", "\033[MC*%\033[M +%\033[M#+%", {{328, 100, 1}, {328, 100, 0}}},
};

class MouseReportTest : public testing::TestWithParam<MouseCase> {
    void SetUp() override { ResetMachine(); }  // the mouse driver is installed and centred
};

// Reads until no event is left, keeping the last read of each run with the same buttons:
// whether the driver merges such events into one is its own affair.
static std::vector<PointerRead> DriverReads() {
    std::vector<PointerRead> reads {ReadMouse()};
    while (MouseEventsPending()) {
        PointerRead read = ReadMouse();
        if (read.buttons == reads.back().buttons) reads.pop_back();
        reads.push_back(read);
    }
    return reads;
}

TEST_P(MouseReportTest, GivesDriverReads) {
    Decode(GetParam().bytes);
    EXPECT_EQ(DriverReads(), GetParam().reads);
}

TEST_P(MouseReportTest, GivesTheSameReadsSplitAnywhere) {
    const MouseCase& c = GetParam();
    for (size_t split = 1; split < c.bytes.size(); ++split) {
        SCOPED_TRACE("split after byte " + std::to_string(split));
        ResetMachine();
        Decode(c.bytes.substr(0, split));
        Decode(c.bytes.substr(split));
        EXPECT_EQ(DriverReads(), c.reads);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal, MouseReportTest, testing::ValuesIn(MouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyDecoderTest, ResetForgetsTheReferenceCell) {
    Decode(SGR_REFERENCE);
    ResetDecoder();
    Decode("\033[<35;20;5M");  // a first report again: no movement
    EXPECT_EQ(ReadMouse(), (PointerRead{320, 100, 0}));
}
