// A decoded picture's palette as the files that paint and game-editing programs read: GIMP's
// palette (.gpl, text), JASC-PAL (.pal, text) and ACT (.act, 768 raw bytes). Only a picture of
// indexed colours has one. Knows no PC and no file: the bytes alone, which the caller writes.
#pragma once
#include <string>
#include <string_view>
#include "picture/pcx_picture.h"

enum class PaletteFormat : uint8_t { None, Gpl, Pal, Act };
// The format a name names ("gpl", "pal", "act", in any letter case); false when none.
bool ParsePaletteFormat(std::string_view name, PaletteFormat& format);
std::string_view PaletteFileExtension(PaletteFormat format);  // "GPL", "PAL", "ACT"

// The file's bytes for the picture's colours (picture.colours of them, which must be more than 0):
//   gpl  "GIMP Palette", then a line "R G B<tab>Index N" for each colour, lines ended by LF
//   pal  "JASC-PAL", "0100", the count, then "R G B" for each colour, lines ended by CR LF
//   act  the colours' 256 triples as raw bytes, those past the picture's colours zero
std::string PaletteFileBytes(PaletteFormat format, const PcxPicture& picture);
