// The command line's JSON: the object for each picture, with its name, its report's and the
// header's fields under their record names, and the strings in it, escaped.
#pragma once
#include <string>
#include <string_view>
#include "report/pcx_report.h"
#include "report/picture_step.h"

// A JSON string of UTF-8 text: quotes, backslashes and the controls below 0x20 and DEL escaped.
std::string JsonString(std::string_view text);
// A name for a JSON string, which holds only UTF-8: as it is when it is UTF-8, else as printable text.
std::string JsonName(std::string_view system_name);

// One picture's object: its name as shown, and its report's name (null when none was written)
// with the header's fields, or only what failed when there is no header; a failure after the
// header (a report not written) is added to the fields. A picture checked (--check, --png)
// adds what the decode found and the PNG written of it.
std::string JsonObject(std::string_view shown_name, const PcxHeader* header, std::string_view report_shown,
                       std::string_view failure, const PictureCheck* check = nullptr);
