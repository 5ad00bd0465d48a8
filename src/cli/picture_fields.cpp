#include "cli/picture_fields.h"
#include <utility>
#include "cli/file_digest.h"
#include "pc/codepage.h"

static PictureField TextField(const char* name, std::string_view text) {
    return {.name = name, .kind = FieldKind::Text, .text = std::string(text)};
}

static PictureField NullField(const char* name) { return {.name = name, .kind = FieldKind::Null}; }

// A name of the system's, Null when there is none.
static PictureField NameField(const char* name, std::string_view system_name) {
    if (system_name.empty()) return NullField(name);
    return {.name = name, .kind = FieldKind::Name, .text = PrintableText(system_name)};
}

// The header's fields under their record names, the palette as sixteen r, g, b, the guess.
static void AddHeaderFields(PictureFields& fields, const PcxHeader& header) {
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

// A text that is Null where there is none.
static PictureField TextOrNull(const char* name, std::string_view text) {
    return text.empty() ? NullField(name) : TextField(name, text);
}

// What the file is: a DCX file's, or by its header the format registry's identifier of its version,
// and its media type.
static void AddFormatFields(PictureFields& fields, const PcxHeader& header, bool dcx) {
    fields.push_back(TextOrNull("puid", dcx ? DcxPuid : PcxPuid(header.version)));
    fields.push_back(TextField("mime", dcx ? DcxMediaType : PcxMediaType));
}

// Each digest asked, in lower-case hex; Null where the file could not be read whole.
static void AddDigestFields(PictureFields& fields) {
    for (size_t at = 0; at < DigestKindCount; at++) {
        DigestKind kind = DigestKind(at);
        if (DigestAsked[at]) fields.push_back(TextOrNull(DigestName(kind), FileDigested ? FileDigestHex(kind) : ""));
    }
}

static void AddVerdictFields(PictureFields& fields, const PictureCheck& check) {
    fields.push_back(TextOrNull("verdict", VerdictText(check.verdict)));
    fields.push_back({.name = "findings", .kind = FieldKind::Findings, .findings = check.findings});
}


// A number the decode gives only for a picture it decoded.
static PictureField DecodedNumber(const char* name, bool decoded, unsigned value) {
    return decoded ? PictureField {.name = name, .kind = FieldKind::Number, .number = value} : NullField(name);
}

// What the decode found, each under its name, and the PNG written of it. A picture the decoder
// refused has its reason as its one finding, and no size, palette or colours.
static void AddCheckFields(PictureFields& fields, const PictureCheck& check) {
    bool decoded = check.refusal.empty();
    fields.push_back(DecodedNumber("width", decoded, check.width));
    fields.push_back(DecodedNumber("height", decoded, check.height));
    fields.push_back(TextField("layout", check.layout));
    fields.push_back(decoded ? TextField("palette_kind", PaletteKindName(check.palette_kind)) : NullField("palette_kind"));
    fields.push_back(DecodedNumber("colours", decoded, check.colours));
    fields.push_back(TextField("pixel_shape", check.shape.text));
    fields.push_back(TextField("pixel_shape_basis", check.shape.basis));
    AddVerdictFields(fields, check);
    fields.push_back({.name = "intact", .kind = FieldKind::Bool, .number = check.intact});
    fields.push_back(NameField("png", check.png_written ? SystemFileName(check.png_name) : ""));
    if (!check.png_failure.empty()) fields.push_back(TextField("png_error", check.png_failure));
    fields.push_back(check.transparent >= 0 ? DecodedNumber("transparent", true, unsigned(check.transparent))
                                            : NullField("transparent"));
    fields.push_back(NameField("palette_file", check.palette_file_written ? SystemFileName(check.palette_file_name) : ""));
    if (!check.palette_file_failure.empty()) fields.push_back(TextField("palette_file_error", check.palette_file_failure));
}

PictureFields FieldsOfPicture(const PictureRecord& record) {
    PictureFields fields;
    fields.push_back(NameField("picture", record.shown_name));
    if (record.pages > 0) {
        fields.push_back({.name = "page", .kind = FieldKind::Number, .number = record.page});
        fields.push_back({.name = "pages", .kind = FieldKind::Number, .number = record.pages});
    }
    const PictureStep* step = record.step;
    if (step != nullptr) {
        fields.push_back(NameField("report", record.report_shown));
        AddHeaderFields(fields, step->header);
        AddFormatFields(fields, step->header, record.pages > 0);
    }
    if (record.digested) AddDigestFields(fields);
    const PictureCheck* check = record.check;
    if (check != nullptr && check->checked && step != nullptr) AddCheckFields(fields, *check);
    else if (check != nullptr && check->checked) AddVerdictFields(fields, *check);
    if (!record.failure.empty()) fields.push_back(TextField("error", record.failure));
    return fields;
}

std::vector<const char*> FieldNames(bool checked) {
    PictureStep read_whole {};
    PictureCheck check {};
    check.checked = true;
    check.png_failure = check.palette_file_failure = "failed";
    std::vector<const char*> names;
    PictureRecord record {.shown_name = "", .step = &read_whole, .failure = "failed", .check = checked ? &check : nullptr,
                          .digested = true, .page = 1, .pages = 1};
    for (const PictureField& field : FieldsOfPicture(record)) names.push_back(field.name);
    return names;
}
