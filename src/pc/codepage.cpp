#include "pc/codepage.h"
#include "pc/files.h"

// What each code shows on a PC text screen. The control codes 1..31 and 127 show their glyphs,
// as video memory has no controls. 0 shows as a blank and is a space here; 255 is the code
// page's no-break space, kept distinct so that a file name holding it survives the trip to the
// system and back (the mirror shows it as a blank).
const char16_t UnicodeOfCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00: blank ☺ ☻ ♥ ♦ ♣ ♠ •
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08: ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10: ► ◄ ↕ ‼ ¶ § ▬ ↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18: ↑ ↓ → ← ∟ ↔ ▲ ▼
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20: ASCII from here
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78: ... ~ ⌂
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80: Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88: ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90: É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98: ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0: á í ó ú ñ Ñ ª º
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8: ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8: ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0: └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8: ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8: ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0: α ß Γ π Σ σ µ τ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8: Φ Θ Ω δ ∞ φ ε ∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8: ° ∙ · √ ⁿ ² ■ nbsp
};

// Characters a user may type for a glyph that the table above gives another code point: the
// PC's one glyph serves both the German sharp s and the Greek beta, both micro and mu, both
// omega and the ohm sign.
struct GlyphAlias { char32_t code_point; uint8_t code; };
static const GlyphAlias GlyphAliases[] = {
    {0x03B2, 0xE1},  // β as ß
    {0x03BC, 0xE6},  // μ as µ
    {0x2126, 0xEA},  // Ω (ohm) as Ω
};

// A UTF-8 lead byte: the bits it carries, how many continuation bytes follow, and the least
// code point that length may hold (a smaller one is an overlong form).
struct Utf8Lead {
    uint8_t first, last, payload_mask;
    size_t continuations;
    char32_t smallest;
};
static const Utf8Lead Utf8Leads[] = {
    {0xC2, 0xDF, 0x1F, 1, 0x80},
    {0xE0, 0xEF, 0x0F, 2, 0x800},
    {0xF0, 0xF4, 0x07, 3, 0x10000},
};
constexpr char32_t LastCodePoint = 0x10FFFF;
constexpr char32_t FirstSurrogate = 0xD800, LastSurrogate = 0xDFFF;

static const Utf8Lead* FindUtf8Lead(uint8_t byte) {
    for (const Utf8Lead& lead : Utf8Leads) {
        if (byte >= lead.first && byte <= lead.last) return &lead;
    }
    return nullptr;
}

size_t Utf8Length(uint8_t lead) {
    if (lead < 0x80) return 1;
    const Utf8Lead* found = FindUtf8Lead(lead);
    return found == nullptr ? 0 : found->continuations + 1;
}

Utf8Char FrontUtf8Char(std::string_view bytes) {
    if (bytes.empty()) return {0, 0};
    uint8_t first = uint8_t(bytes[0]);
    if (first < 0x80) return {first, 1};
    const Utf8Lead* lead = FindUtf8Lead(first);
    if (lead == nullptr || lead->continuations >= bytes.size()) return {0, 0};
    char32_t code_point = first & lead->payload_mask;
    for (size_t i = 1; i <= lead->continuations; ++i) {
        if ((uint8_t(bytes[i]) & 0xC0) != 0x80) return {0, 0};
        code_point = code_point << 6 | (uint8_t(bytes[i]) & 0x3F);
    }
    if (code_point < lead->smallest || code_point > LastCodePoint) return {0, 0};
    if (code_point >= FirstSurrogate && code_point <= LastSurrogate) return {0, 0};
    return {code_point, lead->continuations + 1};
}

void AppendUtf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += char(code_point);
    } else if (code_point < 0x800) {
        out += char(0xC0 | code_point >> 6);
        out += char(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += char(0xE0 | code_point >> 12);
        out += char(0x80 | (code_point >> 6 & 0x3F));
        out += char(0x80 | (code_point & 0x3F));
    } else {
        out += char(0xF0 | code_point >> 18);
        out += char(0x80 | (code_point >> 12 & 0x3F));
        out += char(0x80 | (code_point >> 6 & 0x3F));
        out += char(0x80 | (code_point & 0x3F));
    }
}

// Code 0 is left out: its blank stands in for no glyph, and 32 is the blank's own code.
int Cp437CodeOf(char32_t code_point) {
    for (int code = 1; code <= 0xFF; ++code) {
        if (UnicodeOfCp437[code] == code_point) return code;
    }
    return -1;
}

// Only printable codes come back: a typed glyph of 1..31 or 127 would reach the program as a
// control key (Ctrl+letter, Ctrl+Backspace), and 255 as an invisible blank, so those give -1.
int Cp437OfUnicode(char32_t code_point) {
    int code = Cp437CodeOf(code_point);
    if (code >= 0x20 && code != 0x7F && code != 0xFF) return code;
    for (const GlyphAlias& alias : GlyphAliases) {
        if (alias.code_point == code_point) return alias.code;
    }
    return -1;
}

std::string SystemFileName(std::string_view name) {
    std::string system_name;
    for (char byte : name) {
        uint8_t code = uint8_t(byte);
        if (code < 0x80) {
            system_name += byte;
        } else {
            AppendUtf8(system_name, UnicodeOfCp437[code]);
        }
    }
    return system_name;
}

int FileNameCodeOf(char32_t code_point) {
    if (code_point < 0x80) return int(code_point);
    int code = Cp437CodeOf(code_point);
    return code >= 0x80 ? code : -1;  // a glyph of the lower half stands for no byte of a name
}

bool PcFileName(std::string_view system_name, std::string& name) {
    name.clear();
    for (std::string_view rest = system_name; !rest.empty();) {
        Utf8Char front = FrontUtf8Char(rest);
        int code = front.length == 0 ? -1 : FileNameCodeOf(front.code_point);
        if (code < 0) return false;
        name += char(code);
        rest.remove_prefix(front.length);
    }
    return true;
}

static bool IsControl(char32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
}

static void AppendEscapedBytes(std::string& out, std::string_view bytes) {
    static const char Hex[] = "0123456789abcdef";
    for (char byte : bytes) {
        out += "\\x";
        out += Hex[uint8_t(byte) >> 4];
        out += Hex[uint8_t(byte) & 0xF];
    }
}

std::string PrintableText(std::string_view bytes) {
    std::string shown;
    while (!bytes.empty()) {
        Utf8Char front = FrontUtf8Char(bytes);
        size_t length = front.length == 0 ? 1 : front.length;
        if (front.length == 0 || IsControl(front.code_point)) {
            AppendEscapedBytes(shown, bytes.substr(0, length));
        } else if (front.code_point == '\\' && !IsPathSeparator('\\')) {
            shown += "\\\\";
        } else {
            shown += bytes.substr(0, length);
        }
        bytes.remove_prefix(length);
    }
    return shown;
}

char LowerAscii(char byte) { return byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte; }

char UpperAscii(char byte) { return byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : byte; }
