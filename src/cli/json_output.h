// The command line's JSON: the object for each picture, of its fields, and the strings in it,
// escaped.
#pragma once
#include <string>
#include <string_view>
#include "cli/picture_fields.h"

// A JSON string of UTF-8 text: quotes, backslashes, the controls below 0x20, DEL, the C1
// controls and U+2028 and U+2029 escaped, so that neither a terminal nor a script acts on any.
std::string JsonString(std::string_view text);

// One picture's object: each of its fields under its name.
std::string JsonObject(const PictureFields& fields);
