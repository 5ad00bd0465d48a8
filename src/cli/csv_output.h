// The command line's CSV: a header row of the fields' names, as the JSON names them, then a row
// of each picture's fields, as a spreadsheet or a CSV reader takes them: a field with a comma, a
// quote or a line break quoted, its quotes doubled, every row ended by CR LF. Names come as
// messages show them, and one that a spreadsheet would take for a formula (it begins with =, +, -,
// @, a tab or a carriage return) has an apostrophe put before it, so that it stays text.
#pragma once
#include <string>
#include <string_view>
#include "cli/picture_fields.h"

std::string CsvField(std::string_view text);  // as it is, or quoted where it must be
std::string CsvName(std::string_view name);    // the same, guarded where a spreadsheet would compute it
// The header row, of the columns of a picture checked too (--check, --png) or not, which the
// rows after it then have.
std::string CsvHeaderRow(bool checked);
// The picture's fields in the header row's columns: a list of numbers as one field of the numbers
// set apart by spaces, the findings as one field of their codes set apart by spaces, null and a
// field the picture lacks (one that failed has only its name and what failed) as an empty one.
std::string CsvRow(const PictureFields& fields);
