/*
 * Builds one picture's JSON object as text. JsonObject opens the brace, has the header's and the
 * check's fields appended where there are any, and closes it. All fields pass through
 * AddJsonField, which appends values as they stand, so text must have gone through JsonString
 * first and numbers, lists and null arrive ready made.
 */
#include "report/json_output.h"
#include <utility>
#include "pc/codepage.h"

std::string JsonString(std::string_view text) {
    static const char Hex[] = "0123456789abcdef";
    std::string json = "\"";
    for (char byte : text) {
        // Where char is signed, a byte of a UTF-8 sequence such as 0xC3 is negative; without the
        // cast it would pass for a control below 0x20 and index Hex out of range.
        uint8_t code = uint8_t(byte);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += byte;
        } else if (code < 0x20 || code == 0x7F) {
            json += "\\u00";
            json += Hex[code >> 4];
            json += Hex[code & 0xF];
        } else {
            json += byte;
        }
    }
    return json + "\"";
}

// A length of 0 marks bytes that are not UTF-8, and a single such place turns the whole name into
// printable text, not just the part from there on. An empty name stays empty.
std::string JsonName(std::string_view system_name) {
    for (std::string_view rest = system_name; !rest.empty();) {
        size_t length = FrontUtf8Char(rest).length;
        if (length == 0) return PrintableText(system_name);
        rest.remove_prefix(length);
    }
    return std::string(system_name);
}

static void AddJsonField(std::string& object, const char* key, const std::string& value) {
    // The object starts as a lone brace, so a size of 1 means no field yet and no comma. The key
    // is not escaped and must need none.
    object += object.size() > 1 ? ", \"" : "\"";
    object += key;
    object += "\": ";
    object += value;
}

// The header's fields under their record names, the palette as sixteen [r, g, b], the guess.
static void AddHeaderFields(std::string& object, const PcxHeader& header) {
    using std::to_string;
    const std::pair<const char*, unsigned> fields[] = {
        {"manufacturer", header.manufacturer}, {"version", header.version},
        {"encode_mode", header.encode_mode},   {"bits_per_pixel", header.bits_per_pixel},
        {"x_min", header.x_min},               {"y_min", header.y_min},
        {"x_max", header.x_max},               {"y_max", header.y_max},
        {"h_res", header.h_res},               {"v_res", header.v_res},
        {"pmode", header.pmode},               {"planes", header.planes},
        {"bytes_per_line", header.bytes_per_line},
    };
    for (auto [key, value] : fields) AddJsonField(object, key, to_string(value));
    std::string palette = "[";
    for (size_t i = 0; i < sizeof header.palette; i += 3) {
        if (i > 0) palette += ", ";
        for (size_t part = 0; part < 3; ++part) {
            // The first part opens the bracket and the others follow a comma: bytes 0, 128, 255
            // give [0, 128, 255].
            palette += part == 0 ? "[" : ", ";
            palette += to_string(header.palette[i + part]);
        }
        palette += "]";
    }
    AddJsonField(object, "palette", palette + "]");
    ModeGuess guess = GuessMode(header);
    AddJsonField(object, "guess", to_string(guess));
    AddJsonField(object, "guess_text", JsonString(ModeText(guess)));
}

static std::string JsonFindings(const std::vector<PcxFinding>& findings, std::string_view refusal) {
    std::string list = "[";
    // The refusal goes in first; the size test below then sees more than the bracket and sets a
    // comma before any finding that follows.
    if (!refusal.empty()) list += JsonString(refusal);
    for (const PcxFinding& finding : findings) {
        if (list.size() > 1) list += ", ";
        list += JsonString(finding.text);
    }
    return list + "]";
}

// What the decode found, each under its name, and the PNG written of it. A picture the decoder
// refused has its reason as its one finding, and no size, palette or colours.
static void AddCheckFields(std::string& object, const PictureCheck& check) {
    bool decoded = check.refusal.empty();
    // Without a decode the value is a bare null, so that a reader does not take a leftover number
    // for a measured one.
    auto number = [decoded](unsigned value) { return decoded ? std::to_string(value) : "null"; };
    const std::pair<const char*, std::string> fields[] = {
        {"width", number(check.width)},
        {"height", number(check.height)},
        {"layout", JsonString(check.layout)},
        {"palette_kind", decoded ? JsonString(PaletteKindName(check.palette_kind)) : "null"},
        {"colours", number(check.colours)},
        {"findings", JsonFindings(check.findings, check.refusal)},
        {"intact", check.intact ? "true" : "false"},
        {"png", check.png_written ? JsonString(SystemFileName(check.png_name)) : "null"},
    };
    for (const auto& [key, value] : fields) AddJsonField(object, key, value);
    // Present only when there is a failure to tell, unlike png, which is null when no PNG was
    // written.
    if (!check.png_failure.empty()) AddJsonField(object, "png_error", JsonString(check.png_failure));
}

// A null header leaves out the report and the header's fields, so a picture that could not be read
// may come out as {"picture": "A.PCX", "error": "..."}. A check that is null or was not made adds
// no fields at all, rather than fields of null.
std::string JsonObject(std::string_view shown_name, const PcxHeader* header, std::string_view report_shown,
                       std::string_view failure, const PictureCheck* check) {
    std::string object = "{";
    AddJsonField(object, "picture", JsonString(shown_name));
    if (header != nullptr) {
        AddJsonField(object, "report", report_shown.empty() ? "null" : JsonString(report_shown));
        AddHeaderFields(object, *header);
    }
    if (check != nullptr && check->checked) AddCheckFields(object, *check);
    if (!failure.empty()) AddJsonField(object, "error", JsonString(failure));
    return object + "}";
}
