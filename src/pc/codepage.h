// Code page 437, the PC's character set, against Unicode: for the screen's glyphs, for typed
// characters, and for file names, which the system keeps in UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

extern const char16_t UnicodeOfCp437[256];  // the glyph each character shows

void AppendUtf8(std::string& out, char32_t code_point);

// The one UTF-8 decoder. The character at the front of bytes, and its length in bytes; length
// 0 when the bytes do not begin with a whole character of UTF-8: a stray or unused byte, a
// missing continuation, an overlong form (it would stand for a character the writer did not
// mean), a surrogate half or a code point above U+10FFFF.
struct Utf8Char {
    char32_t code_point;
    size_t length;
};
Utf8Char FrontUtf8Char(std::string_view bytes);
// How many bytes the character a byte begins takes: 1 for ASCII, 2..4 for a lead byte, 0 for a
// continuation or a byte UTF-8 never uses. For a reader that gets the bytes one at a time.
size_t Utf8Length(uint8_t lead);

// The code whose glyph is this character, the exact inverse of UnicodeOfCp437 (a blank is 32,
// not 0); -1 for a character the table does not hold.
int Cp437CodeOf(char32_t code_point);
int Cp437OfUnicode(char32_t code_point);  // the code a typed character stands for; -1 for none
                                          // (the control glyphs 1..31 and 127 included)
// The code a character of a system file name stands for, so that SystemFileName turns it back into
// this very character: ASCII as itself, the upper half by its own glyph only; -1 for none.
int FileNameCodeOf(char32_t code_point);
std::string SystemFileName(std::string_view name);
// The ASCII letters in small or capital form, every other byte as it is: the case that DOS names
// ignore, which is the ASCII letters' alone.
char LowerAscii(char byte);
char UpperAscii(char byte);  // ASCII as is, the upper half as UTF-8
// The inverse of SystemFileName: the name in the code page, or false when the system's name has no
// such form (not UTF-8, or a character beyond the upper half's glyphs).
bool PcFileName(std::string_view system_name, std::string& name);
// Text for a one-line message to a terminal: printable UTF-8 as it is; each byte of a control
// character (C0, DEL, C1) or of anything that is not UTF-8 as \xHH, and a backslash as \\, so
// that no name from outside can put a terminal control on the screen, and none looks like another.
// Where a backslash separates a path's parts (Windows), it is one in no name, and shown as it is.
std::string PrintableText(std::string_view bytes);
