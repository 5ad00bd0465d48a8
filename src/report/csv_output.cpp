/*
 * Sets pictures out as CSV, one row each, with every row ended by CR LF. The header row and the
 * data rows both walk Columns(), so a value stands under its name whatever the order of the
 * picture's fields.
 */
#include "report/csv_output.h"
#include <cstring>

static const char RowEnd[] = "\r\n";

// Quotes only text that needs it, doubling the quotes inside: a"b becomes "a""b".
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char byte : text) {
        if (byte == '"') quoted += '"';
        quoted += byte;
    }
    return quoted + "\"";
}

// The columns once, as every row is set out in them.
static const std::vector<const char*>& Columns() {
    static const std::vector<const char*> columns = FieldNames();
    return columns;
}

std::string CsvHeaderRow() {
    std::string row;
    for (const char* name : Columns()) {
        if (!row.empty()) row += ',';
        row += CsvField(name);
    }
    return row + RowEnd;
}

static std::string CsvValue(const PictureField& field) {
    switch (field.kind) {
    case FieldKind::Null: return "";
    case FieldKind::Number: return std::to_string(field.number);
    case FieldKind::Text: return CsvField(field.text);
    case FieldKind::Numbers: break;
    }
    // Joined by spaces, so the list stays one cell without quoting: 1, 2, 3 gives 1 2 3.
    std::string numbers;
    for (unsigned number : field.numbers) {
        if (!numbers.empty()) numbers += ' ';
        numbers += std::to_string(number);
    }
    return numbers;
}

std::string CsvRow(const PictureFields& fields) {
    std::string row;
    for (size_t column = 0; column < Columns().size(); ++column) {
        if (column > 0) row += ',';
        for (const PictureField& field : fields) {
            // A column the picture has no field for adds nothing here and stays an empty cell.
            if (std::strcmp(field.name, Columns()[column]) == 0) row += CsvValue(field);
        }
    }
    return row + RowEnd;
}
