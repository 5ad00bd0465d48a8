// The code page against an independent source where one exists: the C library's own IBM437
// converter knows the upper half (128..255) and UTF-8; the control-code glyphs have no such
// source, so they are held to what any glyph table must be, one glyph per code.
#include <gtest/gtest.h>
#include <iconv.h>
#include <set>
#include <string>
#include "pc/codepage.h"

namespace {

// The character the C library's converter gives for one byte of code page 437.
char32_t LibraryGlyphOf(iconv_t converter, uint8_t code) {
    char in = char(code);
    uint8_t out[4] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1, out_left = sizeof out;
    iconv(converter, &in_at, &in_left, &out_at, &out_left);
    return char32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(CodePage, UpperHalfMatchesTheLibraryConverter) {
    iconv_t converter = iconv_open("UTF-32LE", "IBM437");
    ASSERT_NE(converter, iconv_t(-1)) << "the C library has no IBM437 converter";
    for (int code = 0x80; code <= 0xFF; ++code) {
        EXPECT_EQ(char32_t(UnicodeOfCp437[code]), LibraryGlyphOf(converter, uint8_t(code)))
            << "code 0x" << std::hex << code;
    }
    iconv_close(converter);
}

// Every code shows its own glyph: a slip in the table shows up as two codes sharing one. Only
// 0 shares the space of 32, as both show a blank.
TEST(CodePage, EveryCodeHasItsOwnPrintableGlyph) {
    std::set<char16_t> seen;
    for (int code = 1; code < 256; ++code) {
        char16_t glyph = UnicodeOfCp437[code];
        EXPECT_TRUE(seen.insert(glyph).second) << "code 0x" << std::hex << code << " repeats a glyph";
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "code 0x" << std::hex << code << " is a control";
    }
    EXPECT_EQ(UnicodeOfCp437[0], u' ');
}

TEST(CodePage, TypedGlyphOfEveryPrintableCodeGivesThatCode) {
    for (int code = 0x20; code < 0xFF; ++code) {
        if (code == 0x7F) continue;
        EXPECT_EQ(Cp437OfUnicode(UnicodeOfCp437[code]), code) << "code 0x" << std::hex << code;
    }
}

struct TypedCase {
    const char* name;
    char32_t typed;
    int code;
};
const TypedCase TypedCases[] = {
    {"Smiley", 0x263A, -1},          // glyph of 1: as a key it would be Ctrl+A
    {"House", 0x2302, -1},           // glyph of 127: as a key it would be Ctrl+Backspace
    {"NoBreakSpace", 0x00A0, -1},    // 255 is an invisible blank, not a character to type
    {"Tab", 0x0009, -1},             // controls are keys, not characters
    {"Delete", 0x007F, -1},
    {"Euro", 0x20AC, -1},            // not in the code page
    {"Emoji", 0x1F600, -1},          // beyond the basic plane
    {"GreekBeta", 0x03B2, 0xE1},     // the PC's sharp s is drawn as a beta
    {"GreekMu", 0x03BC, 0xE6},       // its micro sign serves as mu
    {"OhmSign", 0x2126, 0xEA},       // its omega serves as the ohm sign
};

class TypedCharacterTest : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedCharacterTest, GivesCodeOrNone) { EXPECT_EQ(Cp437OfUnicode(GetParam().typed), GetParam().code); }

INSTANTIATE_TEST_SUITE_P(CodePage, TypedCharacterTest, testing::ValuesIn(TypedCases),
                         [](const testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

struct Utf8Case {
    const char* name;
    char32_t code_point;
    const char* bytes;
};
const Utf8Case Utf8Cases[] = {
    {"LastOneByte", 0x7F, "\x7f"},
    {"FirstTwoBytes", 0x80, "\xc2\x80"},
    {"LastTwoBytes", 0x7FF, "\xdf\xbf"},
    {"FirstThreeBytes", 0x800, "\xe0\xa0\x80"},
    {"DoubleLine", 0x2550, "\xe2\x95\x90"},  // ═, the commonest box glyph
    {"LastThreeBytes", 0xFFFF, "\xef\xbf\xbf"},
    {"FirstFourBytes", 0x10000, "\xf0\x90\x80\x80"},
    {"LastCodePoint", 0x10FFFF, "\xf4\x8f\xbf\xbf"},
};

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, AppendsEncoding) {
    std::string out = "x";  // appends, keeping what is there
    AppendUtf8(out, GetParam().code_point);
    EXPECT_EQ(out, std::string("x") + GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(CodePage, Utf8Test, testing::ValuesIn(Utf8Cases),
                         [](const testing::TestParamInfo<Utf8Case>& info) { return info.param.name; });

struct NameCase {
    const char* name;
    const char* pc_name;
    const char* system_name;
};
const NameCase NameCases[] = {
    {"AsciiKept", "..\\PICS\\A~1.PCX", "..\\PICS\\A~1.PCX"},  // separators are the caller's business
    {"Accents", "R\x82SUM\x90.PCX", "R\xc3\xa9SUM\xc3\x89.PCX"},  // RéSUMÉ.PCX
    {"Greek", "\xe0\xe1.PCX", "\xce\xb1\xc3\x9f.PCX"},           // αß.PCX
    {"NoBreakSpace", "A\xff.PCX", "A\xc2\xa0.PCX"},               // 255 stays distinct from a space
};

class SystemFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SystemFileNameTest, IsUtf8OfTheGlyphs) { EXPECT_EQ(SystemFileName(GetParam().pc_name), GetParam().system_name); }

INSTANTIATE_TEST_SUITE_P(CodePage, SystemFileNameTest, testing::ValuesIn(NameCases),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// The decoder takes a whole character of UTF-8 and nothing else: every form that a loose
// decoder would take for some character, and every cut one, is refused (length 0).
struct DecodeCase {
    const char* name;
    std::string bytes;
    char32_t code_point;
    size_t length;
};
const DecodeCase DecodeCases[] = {
    {"Ascii", "Ab", 'A', 1},
    {"TwoBytes", "\xc3\xa9x", 0xE9, 2},
    {"ThreeBytes", "\xe2\x95\x90", 0x2550, 3},
    {"LastCodePoint", "\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
    {"LastBeforeSurrogates", "\xed\x9f\xbf", 0xD7FF, 3},
    {"FirstAfterSurrogates", "\xee\x80\x80", 0xE000, 3},
    {"Empty", "", 0, 0},
    {"LoneContinuation", "\x80", 0, 0},
    {"UnusedByte", "\xff", 0, 0},
    {"OverlongTwo", "\xc1\x81", 0, 0},           // "A" in two bytes
    {"OverlongThree", "\xe0\x81\x81", 0, 0},
    {"OverlongFour", "\xf0\x80\x81\x81", 0, 0},
    {"FirstSurrogate", "\xed\xa0\x80", 0, 0},
    {"LastSurrogate", "\xed\xbf\xbf", 0, 0},
    {"BeyondUnicode", "\xf4\x90\x80\x80", 0, 0},
    {"CutShort", "\xe2\x95", 0, 0},
    {"ContinuationMissing", "\xe2\x95x", 0, 0},
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, TakesOneWholeCharacterOrNone) {
    Utf8Char front = FrontUtf8Char(GetParam().bytes);
    EXPECT_EQ(front.length, GetParam().length);
    if (front.length != 0) {
        EXPECT_EQ(front.code_point, GetParam().code_point);
        EXPECT_EQ(Utf8Length(uint8_t(GetParam().bytes[0])), front.length);  // as a byte-at-a-time reader sees it
    }
}

INSTANTIATE_TEST_SUITE_P(CodePage, DecodeTest, testing::ValuesIn(DecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// Every code's system name comes back as that code, and the glyphs that name no byte of a file
// (those of the control codes) give no name.
TEST(CodePage, SystemFileNamesComeBackExactly) {
    for (int code = 1; code < 256; ++code) {
        std::string name;
        ASSERT_TRUE(PcFileName(SystemFileName(std::string(1, char(code)) + "x"), name)) << "code " << code;
        EXPECT_EQ(name, std::string(1, char(code)) + "x") << "code " << code;
    }
    std::string name;
    EXPECT_FALSE(PcFileName("\xe2\x98\xba", name));  // the smiley of code 1
    EXPECT_FALSE(PcFileName("\xe2\x82\xac", name));  // the euro sign, which the code page lacks
    EXPECT_FALSE(PcFileName("\xe9", name));          // not UTF-8
}

struct PrintableCase {
    const char* name;
    std::string bytes;
    std::string shown;
};
const PrintableCase PrintableCases[] = {
    {"Plain", "VGA256.PCX", "VGA256.PCX"},
    {"Letters", "\xc3\xa9\xce\xb2", "\xc3\xa9\xce\xb2"},  // printable UTF-8 stays as it is
    {"C0", "a\x1b[2J\x01", "a\\x1b[2J\\x01"},
    {"Delete", "\x7f", "\\x7f"},
    {"C1", "\xc2\x9b" "2J\xc2\x85", "\\xc2\\x9b2J\\xc2\\x85"},
    {"LastC1", "\xc2\x9f", "\\xc2\\x9f"},          // U+009F, the last control of C1
    {"NoBreakSpace", "\xc2\xa0", "\xc2\xa0"},        // U+00A0, the first character after it, is shown
    {"NotUtf8", "\x9b\xe9\xff", "\\x9b\\xe9\\xff"},
    {"CutCharacter", "A\xe2\x95", "A\\xe2\\x95"},
    {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"Backslash", "\\x41\\", "\\\\x41\\\\"},
};

class PrintableTest : public testing::TestWithParam<PrintableCase> {};

TEST_P(PrintableTest, EscapesWhatATerminalWouldAct) { EXPECT_EQ(PrintableText(GetParam().bytes), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(CodePage, PrintableTest, testing::ValuesIn(PrintableCases),
                         [](const testing::TestParamInfo<PrintableCase>& info) { return info.param.name; });

}  // namespace
