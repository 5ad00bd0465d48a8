#include "xterm/key_decoder.h"
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"

// Esc is written "\033" here: an octal escape stops after three digits, so "\033a" is Esc, 'a'
// (where "\x1ba" would be one character of value 0x1BA).

using Codes = std::vector<int>;  // as ReadKeyCode gives them: an extended key is 0, scan code

static void Decode(const std::string& bytes) {
    DecodeInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

static Codes DrainKeys() {
    Codes codes;
    while (KeyAvailable()) codes.push_back(ReadKeyCode());
    return codes;
}

// Key events among codes: an extended key is two codes.
static int EventCount(const Codes& codes) {
    int events = 0;
    for (size_t i = 0; i < codes.size(); ++i, ++events) {
        if (codes[i] == 0) ++i;
    }
    return events;
}

// Decodes the pieces in turn, taking the keys after each, and says whether the events so far
// ever outnumbered the bytes so far.
static bool DecodeWithinOneEventPerByte(const std::vector<std::string>& pieces, Codes& codes) {
    bool within = true;
    size_t bytes = 0;
    for (const std::string& piece : pieces) {
        Decode(piece);
        bytes += piece.size();
        if (CtrlBreakPending) return false;  // a key read would end the program
        Codes taken = DrainKeys();
        codes.insert(codes.end(), taken.begin(), taken.end());
        within = within && EventCount(codes) <= int(bytes);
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
    {"Printable", "aZ~ 0", {'a', 'Z', '~', ' ', '0'}},         // printable ASCII as itself
    {"EnterAsCr", "\r", {13}},                                  // what a terminal sends for Enter
    {"EnterAsLf", "\n", {13}},                                  // what a paste may send
    {"BackspaceAsDel", "\177", {8}},                            // most terminals' Backspace
    {"BackspaceAsBs", "\b", {8}},                               // the others'
    {"Tab", "\t", {9}},                                         // Tab as itself
    {"CtrlLetters", "\001\032\004", {1, 26, 4}},                // Ctrl-A, Ctrl-Z, Ctrl-D
    {"CtrlAt", std::string(1, '\0'), {0, 3}},                   // the PC's Ctrl-2
    {"Utf8InCodePage", "\303\251\342\224\200", {130, 196}},     // é, ─: two and three bytes
    {"Utf8NotInCodePage", "\342\202\254x", {'x'}},              // € is not in the code page
    {"Utf8FourBytes", "\360\237\230\200x", {'x'}},              // an emoji: dropped whole
    {"Utf8Overlong", "\300\257\340\200\257x", {'x'}},           // '/' in two and in three bytes
    {"Utf8Surrogate", "\355\240\200x", {'x'}},                  // U+D800 is no character
    {"Utf8StrayContinuation", "\251x", {'x'}},                  // no lead before it
    {"Utf8CutByAscii", "\303x", {'x'}},                         // the lead is dropped, 'x' typed
    {"Utf8CutByEsc", "\342\033[A", {0, 72}},                    // the Esc begins the next key
    {"Utf8ControlGlyph", "\342\230\272x", {'x'}},               // ☺ would come in as Ctrl-A

    // Esc alone, and Alt with a key
    {"LoneEsc", "\033", {27}, Waits},                           // Esc once the input rests
    {"KeyThenLoneEsc", "a\033", {'a', 27}, Waits},              // only the Esc waits
    {"TwoEscs", "\033\033", {27, 27}, Waits},                   // in one read, as ssh and tmux pass them
    {"ThreeEscs", "\033\033\033", {27, 27, 27}, Waits},        // each a key
    {"AltLetters", "\033a\033A\033q\033m", {0, 30, 0, 30, 0, 16, 0, 50}},  // Shift changes nothing
    {"AltDigits", "\0331\0330\033-\033=", {0, 120, 0, 129, 0, 130, 0, 131}},  // the digit row
    {"AltShiftedDigits", "\033!\033)", {0, 120, 0, 129}},       // Alt-Shift-1 is Alt-1
    {"AltPunctuation", "\033;\033/\033\\\033`", {0, 39, 0, 53, 0, 43, 0, 41}},  // ; / \ `
    {"AltBackspace", "\033\177\033\b", {0, 14, 0, 14}},         // as either Backspace byte
    {"AltEnterAndTab", "\033\r\033\t", {0, 28, 0, 165}},        // the PC's codes for both
    {"EscThenAlt", "\033\033x", {27, 0, 45}},                  // Esc, then Alt-X
    {"AltSpaceDropped", "\033 x", {'x'}},                       // the PC has no Alt code for it
    {"EscBeforeControl", "\033\001", {27, 1}},                 // no Alt-Ctrl-A: Esc, then Ctrl-A
    {"EscBeforeUtf8", "\033\303\251", {27, 130}},              // no Alt-é: Esc, then é
    {"EscEscBeforeControl", "\033\033\001", {27, 27, 1}},      // two Escs, then Ctrl-A

    // Cursor and editing keys
    {"ArrowsCsi", "\033[A\033[B\033[C\033[D", {0, 72, 0, 80, 0, 77, 0, 75}},  // Up Down Right Left
    {"ArrowsSs3", "\033OA\033OB\033OC\033OD", {0, 72, 0, 80, 0, 77, 0, 75}},  // cursor key mode
    {"HomeEndLetters", "\033[H\033[F\033OH\033OF", {0, 71, 0, 79, 0, 71, 0, 79}},  // xterm
    {"HomeEndVt220", "\033[1~\033[4~", {0, 71, 0, 79}},         // also the Linux console
    {"HomeEndRxvt", "\033[7~\033[8~", {0, 71, 0, 79}},          // rxvt's numbers
    {"InsertDeletePages", "\033[2~\033[3~\033[5~\033[6~", {0, 82, 0, 83, 0, 73, 0, 81}},  // VT220
    {"ShiftTab", "\033[Z", {0, 15}},                            // back tab
    {"ShiftArrowXterm", "\033[1;2A", {0, 72}},                  // Shift leaves a cursor key as is
    // xterm's Ctrl: modifier parameter 5
    {"CtrlArrowsXterm", "\033[1;5A\033[1;5B\033[1;5C\033[1;5D", {0, 141, 0, 145, 0, 116, 0, 115}},
    // xterm's Alt: modifier parameter 3
    {"AltArrowsXterm", "\033[1;3A\033[1;3B\033[1;3C\033[1;3D", {0, 152, 0, 160, 0, 157, 0, 155}},
    {"CtrlShiftIsCtrl", "\033[1;6D", {0, 115}},                 // Ctrl wins over Shift
    {"CtrlAltIsAlt", "\033[1;7A", {0, 152}},                    // Alt wins over Ctrl
    {"AllThreeIsAlt", "\033[1;8C", {0, 157}},                   // and over both
    {"ShiftAltIsAlt", "\033[1;4B", {0, 160}},                   // and over Shift
    {"CtrlHomeEndXterm", "\033[1;5H\033[1;5F", {0, 119, 0, 117}},  // Ctrl on letter keys
    {"AltHomeEndSs3", "\033O1;3H\033O1;3F", {0, 151, 0, 159}},  // a modifier on SS3 too
    // Ctrl on the VT220 keys: n ; 5 ~
    {"CtrlTildeKeys", "\033[2;5~\033[3;5~\033[5;5~\033[6;5~", {0, 146, 0, 147, 0, 132, 0, 118}},
    // Alt on the VT220 keys: n ; 3 ~
    {"AltTildeKeys", "\033[2;3~\033[3;3~\033[5;3~\033[6;3~", {0, 162, 0, 163, 0, 153, 0, 161}},
    {"ShiftArrowsRxvt", "\033[a\033[b\033[c\033[d", {0, 72, 0, 80, 0, 77, 0, 75}},  // small letters
    {"CtrlArrowsRxvt", "\033Oa\033Ob\033Oc\033Od", {0, 141, 0, 145, 0, 116, 0, 115}},  // SS3 small
    // rxvt's finals: ^ Ctrl, $ Shift, @ Ctrl and Shift
    {"RxvtModifiedFinals", "\033[2^\033[3$\033[7^\033[8@", {0, 146, 0, 83, 0, 119, 0, 117}},
    {"AltArrowRxvt", "\033\033[A", {0, 152}},                   // rxvt puts an Esc before it
    {"AltCtrlArrowRxvt", "\033\033Od", {0, 155}},               // Alt and rxvt's Ctrl: Alt wins

    // Function keys
    {"F1ToF4Ss3", "\033OP\033OQ\033OR\033OS", {0, 59, 0, 60, 0, 61, 0, 62}},  // xterm, VT220
    // rxvt and old xterm
    {"F1ToF5Rxvt", "\033[11~\033[12~\033[13~\033[14~\033[15~", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    // the Linux console
    {"F1ToF5Linux", "\033[[A\033[[B\033[[C\033[[D\033[[E", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    // the same in every form
    {"F6ToF10", "\033[17~\033[18~\033[19~\033[20~\033[21~", {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"F11F12", "\033[23~\033[24~", {0, 133, 0, 134}},            // the PC's late codes
    {"ModifiedF1Xterm", "\033[1;2P\033[1;5P\033[1;3P", {0, 84, 0, 94, 0, 104}},  // Shift Ctrl Alt
    {"ModifiedF4Xterm", "\033[1;2S\033[1;5S\033[1;3S", {0, 87, 0, 97, 0, 107}},  // the last letter
    {"ModifiedF5Xterm", "\033[15;2~\033[15;5~\033[15;3~", {0, 88, 0, 98, 0, 108}},  // n ; m ~
    // the end of each run of F key codes
    {"ModifiedF10Xterm", "\033[21;2~\033[21;5~\033[21;3~", {0, 93, 0, 103, 0, 113}},
    // F11 and F12 have codes of their own, apart from F1..F10
    {"ModifiedF11F12Xterm", "\033[23;2~\033[24;5~\033[23;3~\033[24;3~",
     {0, 135, 0, 138, 0, 139, 0, 140}},
    {"CtrlShiftF12IsCtrl", "\033[24;6~", {0, 138}},             // precedence on F keys
    {"CtrlF1Rxvt", "\033[11^", {0, 94}},                        // rxvt's Ctrl final
    {"ShiftF11F12Rxvt", "\033[23$\033[24$", {0, 135, 0, 136}},  // rxvt's Shift final
    // F13..F20
    {"ShiftF3ToF10Rxvt", "\033[25~\033[26~\033[28~\033[34~", {0, 86, 0, 87, 0, 88, 0, 93}},
    {"CtrlShiftF10Rxvt", "\033[34^", {0, 103}},                 // Ctrl wins over F20's Shift
    {"AltF1Rxvt", "\033\033[11~", {0, 104}},                    // Esc before a tilde key
    {"AltF1Linux", "\033\033[[A", {0, 104}},                    // Esc before the console's F1

    // Unknown and broken sequences: dropped whole, and what follows them decodes
    {"UnknownTilde", "\033[99~x", {'x'}},                       // no key 99
    {"TildeWithoutNumber", "\033[~x", {'x'}},                   // not Home: no number at all
    {"UnknownFinal", "\033[1;5Xx", {'x'}},                      // no key X
    {"UnknownSs3", "\033Ox", {}},                               // 'x' ends it, so is not typed
    {"UnknownLinux", "\033[[Zx", {'x'}},                        // the console has no F26
    {"MetaModifier", "\033[1;9A\033[5;10~", {}},                // Meta: the PC has no such key
    {"LetterWithNumber", "\033[2A", {}},                        // a number before a letter key
    {"TooManyParameters", "\033[1;2;3;4Ax", {'x'}},             // more than any key has
    {"SubParameters", "\033[1:5Ax", {'x'}},                     // ':' is no key's
    {"Intermediate", "\033[1 Ax", {'x'}},                       // nor is a space before the final
    {"HugeNumber", "\033[99999999999999999999~x", {'x'}},       // no overflow into a key number
    {"DeviceAttributes", "\033[?1;2cx", {'x'}},                 // a report never asked for
    {"BracketedPaste", "\033[200~hi\033[201~", {'h', 'i'}},     // the marks go, the text stays
    {"CsiCutByEsc", "\033[1;\033[B", {0, 80}},                  // the Esc begins the next key
    {"CsiCutByControl", "\033[1;5\r", {13}},                    // a control key still counts
    {"CsiCutByGarbage", "\033[1;5\377x", {'x'}},                // 0xFF ends it, dropped alone
    {"CsiCutByUtf8", "\033[15\303\251", {130}},                 // a character still counts
    {"Ss3CutByEsc", "\033O\033OP", {0, 59}},                    // the same for SS3
    {"LinuxCutByEsc", "\033[[\033[[E", {0, 63}},                // and for the console's F keys
    {"MouseReportTypesNothing", "a\033[<0;10;5Mb\033[<0;10;5mc", {'a', 'b', 'c'}},  // SGR
    {"OldMouseReportTypesNothing", "a\033[M #%b", {'a', 'b'}},  // X10: three raw bytes
    {"EscBeforeMouseReport", "\033\033[<35;10;5M", {27}},       // Esc as the mouse moves: no Alt
    {"EscBeforeOldMouseReport", "\033\033[MC#%", {27}},         // the same in X10 form
    {"MouseWrongCount", "\033[<0;10Mx", {'x'}},                 // two numbers: no report
    {"MouseWrongFinal", "\033[<0;10;5Xx", {'x'}},               // neither M nor m
    {"MarkerLate", "\033[1<Ax", {'x'}},                         // a marker after a number

    // Unfinished at the end: waits, then DecodeIdle drops it
    {"UnfinishedCsi", "\033[1;5", {}, Waits},                   // no final yet
    {"UnfinishedSs3", "\033O", {}, Waits},                      // no key letter yet
    {"UnfinishedLinux", "\033[[", {}, Waits},                   // no F key letter yet
    {"UnfinishedUtf8", "\342\224", {}, Waits},                  // one continuation short
    {"UnfinishedOldMouse", "\033[M ", {}, Waits},               // two raw bytes short
};

class KeyDecodeTest : public testing::TestWithParam<KeyCase> {
    void SetUp() override { ResetMachine(); ResetDecoder(); }  // module state is global: start clean
};

// Decodes the pieces, settles what waits, and gives the key codes.
static Codes CodesOf(const KeyCase& c, const std::vector<std::string>& pieces) {
    Codes codes;
    EXPECT_TRUE(DecodeWithinOneEventPerByte(pieces, codes));
    EXPECT_EQ(DecoderWaiting(), c.waits);
    DecodeIdle();
    EXPECT_FALSE(DecoderWaiting());
    EXPECT_FALSE(CtrlBreakPending);  // a key read would end the program
    if (CtrlBreakPending) return {};
    Codes settled = DrainKeys();
    codes.insert(codes.end(), settled.begin(), settled.end());
    return codes;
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
        ResetDecoder();
        EXPECT_EQ(CodesOf(c, {c.bytes.substr(0, split), c.bytes.substr(split)}), c.codes);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal, KeyDecodeTest, testing::ValuesIn(KeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

class KeyDecoderTest : public testing::Test {
    void SetUp() override { ResetMachine(); ResetDecoder(); }
};

TEST_F(KeyDecoderTest, EscWaitsUntilIdleAndIsAPrefixUntilThen) {
    Decode("\033");
    EXPECT_TRUE(DecoderWaiting());
    EXPECT_FALSE(KeyAvailable());  // nothing yet: it may begin a sequence
    DecodeIdle();
    Decode("a");
    EXPECT_EQ(DrainKeys(), (Codes{27, 'a'}));  // settled first: Esc, then a plain 'a'
    Decode("\033");
    Decode("a");
    EXPECT_EQ(DrainKeys(), (Codes{0, 30}));  // not settled: Alt-A
}

// A host decodes no more bytes than the budget: the PC's room, less the keys a sequence begun
// before may still give beyond the new bytes' own (a lone Esc and a control key are two keys;
// Esc Esc and a control key three). With no room, a turn that may sleep takes all it finds.
TEST_F(KeyDecoderTest, ByteBudgetKeepsEveryKey) {
    constexpr int Room = KeyBufferSize + KeyQueueSize;
    EXPECT_EQ(DecoderByteBudget(false), size_t(Room));
    for (int i = 0; i < Room - 3; ++i) QueueKeyEvent('x', 0);
    Decode("\033\033");
    ASSERT_EQ(DecoderByteBudget(false), 1u);
    Decode("\001");
    EXPECT_EQ(KeyRoom(), 0);  // all three kept
    EXPECT_EQ(DecoderByteBudget(false), 0u);
    EXPECT_EQ(DecoderByteBudget(true), SIZE_MAX);
    std::vector<int> last;
    while (KeyAvailable()) last.push_back(ReadKeyCode());
    EXPECT_EQ(std::vector<int>(last.end() - 3, last.end()), (std::vector<int>{27, 27, 1}));  // Esc, Esc, Ctrl-A
    Decode("\033");
    EXPECT_EQ(DecoderByteBudget(false), size_t(Room - 1));
}

struct BreakCase {
    const char* name;
    std::string bytes;
    Codes codes;
};

const BreakCase BreakCases[] = {
    {"BetweenKeys", "a\003b", {'a', 'b'}},   // raises Ctrl-Break, puts no key
    {"InsideCsi", "\033[1;\003x", {'x'}},    // ends the sequence and still counts
    {"AfterEsc", "\033\003", {27}},          // no Alt-Ctrl-C on the PC: the Esc is a key
};

class CtrlBreakTest : public testing::TestWithParam<BreakCase> {
    void SetUp() override { ResetMachine(); ResetDecoder(); }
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
    regs.ax = ReadMouseRequest;
    CallInterrupt(MouseInterrupt, regs);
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
    // where the pointer is on the terminal says nothing about the driver's pointer
    {"FirstReportOnlySetsTheCell", SGR_REFERENCE, {{320, 100, 0}}},
    // an Esc pressed as the mouse moves is a key of its own: the movement still counts
    {"MotionAfterEsc", SGR_REFERENCE "\033\033[<35;12;5M", {{336, 100, 0}}},
    // a first click moves nothing, but its press and release are seen: the pointer may rest
    // on the window from before the program started
    {"FirstClickMovesNothing", "\033[<0;10;5M\033[<0;10;5m", {{320, 100, 1}, {320, 100, 0}}},
    // three columns right, two rows up
    {"MotionMovesEightUnitsACell", SGR_REFERENCE "\033[<35;13;3M", {{344, 84, 0}}},
    // both in one input, yet the press is not lost
    {"PressAndReleaseSeenByTwoReads", SGR_REFERENCE "\033[<0;10;5M\033[<0;10;5m",
     {{320, 100, 1}, {320, 100, 0}}},
    // button code 2 is the right button, bit 1
    {"RightButton", SGR_REFERENCE "\033[<2;10;5M\033[<2;10;5m", {{320, 100, 2}, {320, 100, 0}}},
    // a release clears only its own button
    {"BothButtonsReleasedInTurn", SGR_REFERENCE "\033[<0;10;5M\033[<2;10;5M\033[<0;10;5m",
     {{320, 100, 1}, {320, 100, 3}, {320, 100, 2}}},
    // a motion with the left button held moves and keeps it
    {"DragKeepsTheButton", SGR_REFERENCE "\033[<0;10;5M\033[<32;11;5M\033[<0;11;5m",
     {{328, 100, 1}, {328, 100, 0}}},
    // the driver has no middle button: its reports only move
    {"MiddleButtonOnlyMoves", SGR_REFERENCE "\033[<1;11;5M\033[<1;11;5m", {{328, 100, 0}}},
    // wheel up and down press nothing, but tell where the pointer is
    {"WheelOnlyMoves", SGR_REFERENCE "\033[<64;12;5M\033[<65;12;6M", {{336, 108, 0}}},
    // Shift, Meta and Ctrl (4, 8, 16) on a left press and release
    {"ModifierBitsIgnored", SGR_REFERENCE "\033[<28;10;5M\033[<28;10;5m",
     {{320, 100, 1}, {320, 100, 0}}},
    // a report with two numbers neither moves nor resets the cell
    {"BrokenReportIgnored", SGR_REFERENCE "\033[<0;11M\033[<35;11;5M", {{328, 100, 0}}},
    // keys between reports leave the cell as it was
    {"ReportAmongKeys", SGR_REFERENCE "a\033[A\033[<35;9;5M", {{312, 100, 0}}},
    // X10, raw bytes of 32 + value: 'C' motion, ' ' left press, '#' release, '*' 10, '+' 11, '%' 5
    {"OldReportPressAndRelease", "\033[MC*%\033[M +%\033[M#+%", {{328, 100, 1}, {328, 100, 0}}},
};

class MouseReportTest : public testing::TestWithParam<MouseCase> {
    void SetUp() override { ResetMachine(); ResetDecoder(); }  // the mouse driver is installed and centred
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
        ResetDecoder();
        Decode(c.bytes.substr(0, split));
        Decode(c.bytes.substr(split));
        EXPECT_EQ(DriverReads(), c.reads);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal, MouseReportTest, testing::ValuesIn(MouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream of keys with no terminal behind it: each byte is a key as it comes, Esc at once
// whatever follows; only a UTF-8 character takes more than one byte.
struct StreamCase {
    const char* name;
    std::string bytes;
    Codes codes;
};

const StreamCase StreamCases[] = {
    {"EscBeforeCsi", "\033[A", {27, '[', 'A'}},           // no Up
    {"EscBeforeLetter", "\033a", {27, 'a'}},              // no Alt-A
    {"EscEsc", "\033\033", {27, 27}},                     // no Alt-Esc
    {"MouseReport", "\033[<0;1;1M", {27, '[', '<', '0', ';', '1', ';', '1', 'M'}},  // typed as it is
    {"Utf8", "\303\251x", {130, 'x'}},                    // é is one key
    {"Utf8CutByEsc", "\303\033", {27}},                   // a character cut short is dropped
    // cut short by a letter, then a stray continuation byte: it joins no lead byte
    {"Utf8CutByLetter", "CGA\303a\251\r", {'C', 'G', 'A', 'a', 13}},
    {"LfAndDel", "\n\177", {13, 8}},                      // as from a terminal: Enter, Backspace
};

class StreamDecodeTest : public testing::TestWithParam<StreamCase> {
    void SetUp() override { ResetMachine(); ResetDecoder(); }
};

TEST_P(StreamDecodeTest, EachByteIsAKey) {
    const StreamCase& c = GetParam();
    DecodeStreamInput(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(DrainKeys(), c.codes);
}

INSTANTIATE_TEST_SUITE_P(Terminal, StreamDecodeTest, testing::ValuesIn(StreamCases),
                         [](const auto& info) { return std::string(info.param.name); });
