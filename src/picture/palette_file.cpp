#include "picture/palette_file.h"

namespace {

constexpr unsigned ActColours = 256;  // an ACT file holds as many, whatever the picture's

std::string Triple(const uint8_t* colour) {
    return std::to_string(colour[0]) + " " + std::to_string(colour[1]) + " " + std::to_string(colour[2]);
}

// GIMP's header may go on with "Name:" and "Columns:" lines, which GIMP names the palette by; they
// are left out, as readers that count every line among the colours (Pillow's) then put each
// colour one place too far. GIMP takes a palette without them under its file's name.
std::string GplBytes(const PcxPicture& picture) {
    std::string bytes = "GIMP Palette\n";
    for (unsigned index = 0; index < picture.colours; index++)
        bytes += Triple(picture.palette[index]) + "\tIndex " + std::to_string(index) + "\n";
    return bytes;
}

std::string PalBytes(const PcxPicture& picture) {
    std::string bytes = "JASC-PAL\r\n0100\r\n" + std::to_string(picture.colours) + "\r\n";
    for (unsigned index = 0; index < picture.colours; index++) bytes += Triple(picture.palette[index]) + "\r\n";
    return bytes;
}

std::string ActBytes(const PcxPicture& picture) {
    std::string bytes(ActColours * 3, '\0');
    for (unsigned index = 0; index < picture.colours && index < ActColours; index++)
        bytes.replace(index * 3, 3, reinterpret_cast<const char*>(picture.palette[index]), 3);
    return bytes;
}

}  // namespace

bool ParsePaletteFormat(std::string_view name, PaletteFormat& format) {
    for (PaletteFormat known : {PaletteFormat::Gpl, PaletteFormat::Pal, PaletteFormat::Act}) {
        std::string_view extension = PaletteFileExtension(known);
        bool same = name.size() == extension.size();
        for (size_t at = 0; same && at < name.size(); at++) {
            char upper = name[at] >= 'a' && name[at] <= 'z' ? char(name[at] - 'a' + 'A') : name[at];
            same = upper == extension[at];
        }
        if (same) format = known;
        if (same) return true;
    }
    return false;
}

std::string_view PaletteFileExtension(PaletteFormat format) {
    switch (format) {
    case PaletteFormat::Gpl: return "GPL";
    case PaletteFormat::Pal: return "PAL";
    case PaletteFormat::Act: return "ACT";
    case PaletteFormat::None: break;
    }
    return "";
}

std::string PaletteFileBytes(PaletteFormat format, const PcxPicture& picture) {
    switch (format) {
    case PaletteFormat::Gpl: return GplBytes(picture);
    case PaletteFormat::Pal: return PalBytes(picture);
    case PaletteFormat::Act: return ActBytes(picture);
    case PaletteFormat::None: break;
    }
    return "";
}
