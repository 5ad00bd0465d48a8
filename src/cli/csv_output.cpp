#include "cli/csv_output.h"
#include <cstring>

static const char RowEnd[] = "\r\n";

// A spreadsheet takes a cell that begins with one of these for a formula, which could run a
// command or fetch from a server; an apostrophe before it makes the cell text, and is not shown.
static bool TakenForFormula(std::string_view text) {
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char byte : text) {
        if (byte == '"') quoted += '"';
        quoted += byte;
    }
    return quoted + "\"";
}

std::string CsvName(std::string_view name) {
    if (!TakenForFormula(name)) return CsvField(name);
    std::string guarded = "'";  // appended to, as GCC 12 takes a text put in front for an overlapping copy
    guarded += name;
    return CsvField(guarded);
}

static std::vector<const char*> Columns;  // the header row's, as every row after it is set out in them

std::string CsvHeaderRow(bool checked) {
    Columns = FieldNames(checked);
    std::string row;
    for (const char* name : Columns) {
        if (!row.empty()) row += ',';
        row += CsvField(name);
    }
    return row + RowEnd;
}

// The findings' codes, set apart by spaces: a code is one word.
static std::string CsvCodes(const std::vector<PcxFinding>& findings) {
    std::string codes;
    for (const PcxFinding& finding : findings) {
        if (!codes.empty()) codes += ' ';
        codes += RuleOf(finding.code).name;
    }
    return codes;
}

static std::string CsvValue(const PictureField& field) {
    switch (field.kind) {
    case FieldKind::Null: return "";
    case FieldKind::Number: return std::to_string(field.number);
    case FieldKind::Text: return CsvField(field.text);
    case FieldKind::Name: return CsvName(field.text);
    case FieldKind::Bool: return field.number != 0 ? "true" : "false";
    case FieldKind::Findings: return CsvCodes(field.findings);
    case FieldKind::Numbers: break;
    }
    std::string numbers;
    for (unsigned number : field.numbers) {
        if (!numbers.empty()) numbers += ' ';
        numbers += std::to_string(number);
    }
    return numbers;
}

std::string CsvRow(const PictureFields& fields) {
    std::string row;
    for (size_t column = 0; column < Columns.size(); ++column) {
        if (column > 0) row += ',';
        for (const PictureField& field : fields) {
            if (std::strcmp(field.name, Columns[column]) == 0) row += CsvValue(field);
        }
    }
    return row + RowEnd;
}
