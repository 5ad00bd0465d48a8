// The command line's JSON: the object for each picture, of its fields, and the strings in it,
// escaped.
#pragma once
#include <string>
#include <string_view>
#include "report/picture_fields.h"

// A JSON string of UTF-8 text: quotes, backslashes, the controls below 0x20, DEL, the C1
// controls and U+2028 and U+2029 escaped, so that neither a terminal nor a script acts on any.
std::string JsonString(std::string_view text);
// A name for a JSON string, which holds only UTF-8: as it is when it is UTF-8, else as printable text.
std::string JsonName(std::string_view system_name);

// One picture's object: each of its fields under its name.
std::string JsonObject(const PictureFields& fields);
