/*
 * Builds the ordered list of named fields that describes one picture. FieldsOfPicture sets the
 * order: the name, then, given a step, the report, header and guess, and last an error. FieldNames
 * runs that same function on a blank step, so its names come in the order of real output.
 */
#include "report/picture_fields.h"
#include <utility>

static PictureField TextField(const char* name, std::string_view text) {
    return {.name = name, .kind = FieldKind::Text, .text = std::string(text)};
}

// The header's fields under their record names, the palette as sixteen r, g, b, the guess.
static void AddHeaderFields(PictureFields& fields, const PcxHeader& header) {
    // The order of these rows is the order of the fields.
    const std::pair<const char*, unsigned> numbers[] = {
        {"manufacturer", header.manufacturer}, {"version", header.version},
        {"encode_mode", header.encode_mode},   {"bits_per_pixel", header.bits_per_pixel},
        {"x_min", header.x_min},               {"y_min", header.y_min},
        {"x_max", header.x_max},               {"y_max", header.y_max},
        {"h_res", header.h_res},               {"v_res", header.v_res},
        {"pmode", header.pmode},               {"planes", header.planes},
        {"bytes_per_line", header.bytes_per_line},
    };
    for (auto [name, value] : numbers) fields.push_back({.name = name, .kind = FieldKind::Number, .number = value});
    PictureField palette {.name = "palette", .kind = FieldKind::Numbers, .group = 3};
    palette.numbers.assign(std::begin(header.palette), std::end(header.palette));
    fields.push_back(std::move(palette));
    ModeGuess guess = GuessMode(header);
    fields.push_back({.name = "guess", .kind = FieldKind::Number, .number = guess});
    fields.push_back(TextField("guess_text", ModeText(guess)));
}

PictureFields FieldsOfPicture(std::string_view shown_name, const PictureStep* step, std::string_view report_shown,
                              std::string_view failure) {
    PictureFields fields;
    fields.push_back(TextField("picture", shown_name));
    // Without a step only the name and an error can appear; with one, an error may follow the
    // header's fields.
    if (step != nullptr) {
        // An empty report name still adds "report", as a null, so the field's presence depends on
        // the step alone.
        fields.push_back(report_shown.empty() ? PictureField {.name = "report", .kind = FieldKind::Null}
                                              : TextField("report", report_shown));
        AddHeaderFields(fields, step->header);
    }
    if (!failure.empty()) fields.push_back(TextField("error", failure));
    return fields;
}

std::vector<const char*> FieldNames() {
    PictureStep read_whole {};
    std::vector<const char*> names;
    // These arguments reach each branch that adds a field; one added under a new condition must be
    // triggered here too, or its name is missing. The pointers outlive the temporary list because
    // the names are string literals.
    for (const PictureField& field : FieldsOfPicture("", &read_whole, "", "failed")) names.push_back(field.name);
    return names;
}
