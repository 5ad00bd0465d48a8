#include "cli/json_output.h"
#include <utility>

// The code point of a character that a terminal or a script would act on, though JSON lets it
// stand raw: a C1 control (U+0080..U+009F, which a terminal may take for ESC and a letter), the
// line and paragraph separators (line ends to JavaScript). 0 for any other.
static char32_t ActedOnInUtf8(std::string_view at) {
    bool c1 = at.size() >= 2 && uint8_t(at[0]) == 0xC2 && uint8_t(at[1]) >= 0x80 && uint8_t(at[1]) <= 0x9F;
    if (c1) return uint8_t(at[1]);
    if (at.starts_with("\xe2\x80\xa8")) return 0x2028;
    if (at.starts_with("\xe2\x80\xa9")) return 0x2029;
    return 0;
}

static void AppendEscape(std::string& json, char32_t code) {
    static const char Hex[] = "0123456789abcdef";
    json += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) json += Hex[(code >> shift) & 0xF];
}

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (size_t at = 0; at < text.size(); ++at) {
        char byte = text[at];
        uint8_t code = uint8_t(byte);
        char32_t acted_on = ActedOnInUtf8(text.substr(at));
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += byte;
        } else if (code < 0x20 || code == 0x7F) {
            AppendEscape(json, code);
        } else if (acted_on != 0) {
            AppendEscape(json, acted_on);
            at += acted_on < 0x100 ? 1 : 2;
        } else {
            json += byte;
        }
    }
    return json + "\"";
}

// Each finding as an object of its code, its words and whether it is damage.
static std::string JsonFindings(const std::vector<PcxFinding>& findings) {
    std::string list = "[";
    for (const PcxFinding& finding : findings) {
        if (list.size() > 1) list += ", ";
        list += "{\"code\": " + JsonString(RuleOf(finding.code).name) + ", \"text\": " + JsonString(finding.text) +
                ", \"damage\": " + (finding.damage ? "true" : "false") + "}";
    }
    return list + "]";
}

// A field's value as JSON: a list of entries of several numbers as an array of arrays.
static std::string JsonValue(const PictureField& field) {
    switch (field.kind) {
    case FieldKind::Null: return "null";
    case FieldKind::Number: return std::to_string(field.number);
    case FieldKind::Text: case FieldKind::Name: return JsonString(field.text);
    case FieldKind::Bool: return field.number != 0 ? "true" : "false";
    case FieldKind::Findings: return JsonFindings(field.findings);
    case FieldKind::Numbers: break;
    }
    std::string list = "[";
    for (size_t i = 0; i < field.numbers.size(); ++i) {
        bool entry_starts = i % field.group == 0;
        if (i > 0) list += entry_starts && field.group > 1 ? "], " : ", ";
        if (entry_starts && field.group > 1) list += "[";
        list += std::to_string(field.numbers[i]);
    }
    return list + (field.group > 1 && !field.numbers.empty() ? "]]" : "]");
}

std::string JsonObject(const PictureFields& fields) {
    std::string object = "{";
    for (const PictureField& field : fields) {
        if (object.size() > 1) object += ", ";
        object += "\"";
        object += field.name;
        object += "\": ";
        object += JsonValue(field);
    }
    return object + "}";
}
