// Code page 437, the PC's character set, against Unicode: for the screen's glyphs, for typed
// characters, and for file names, which the host keeps in UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

extern const char16_t UnicodeOfCp437[256];  // the glyph each character shows

void AppendUtf8(std::string& out, char32_t code_point);

// A UTF-8 lead byte: the bits it carries, how many continuation bytes follow, and the least
// code point that length may hold (a smaller one is an overlong form, which no reader takes).
struct Utf8Lead {
    uint8_t first, last, payload_mask;
    int continuations;
    char32_t smallest;
};
const Utf8Lead* FindUtf8Lead(uint8_t byte);  // nullptr for ASCII, a continuation, or a byte UTF-8 never uses
int Cp437OfUnicode(char32_t code_point);  // the code a typed character stands for; -1 for none
                                          // (the control glyphs 1..31 and 127 included)
std::string HostFileName(std::string_view name);  // ASCII as is, the upper half as UTF-8
