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
    const char* host_name;
};
const NameCase NameCases[] = {
    {"AsciiKept", "..\\PICS\\A~1.PCX", "..\\PICS\\A~1.PCX"},  // separators are the caller's business
    {"Accents", "R\x82SUM\x90.PCX", "R\xc3\xa9SUM\xc3\x89.PCX"},  // RéSUMÉ.PCX
    {"Greek", "\xe0\xe1.PCX", "\xce\xb1\xc3\x9f.PCX"},           // αß.PCX
    {"NoBreakSpace", "A\xff.PCX", "A\xc2\xa0.PCX"},               // 255 stays distinct from a space
};

class HostFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(HostFileNameTest, IsUtf8OfTheGlyphs) { EXPECT_EQ(HostFileName(GetParam().pc_name), GetParam().host_name); }

INSTANTIATE_TEST_SUITE_P(CodePage, HostFileNameTest, testing::ValuesIn(NameCases),
                         [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

}  // namespace
