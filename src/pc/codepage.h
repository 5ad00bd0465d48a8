// Code page 437, the PC's character set, against Unicode: for the screen's glyphs, for typed
// characters, and for file names, which the host keeps in UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

extern const char16_t UnicodeOfCp437[256];  // the glyph each character shows

void AppendUtf8(std::string& out, char32_t code_point);
int Cp437OfUnicode(char32_t code_point);  // the code a typed character stands for; -1 for none
                                          // (the control glyphs 1..31 and 127 included)
std::string HostFileName(std::string_view name);  // ASCII as is, the upper half as UTF-8
