// A picture's fields as the outputs for other programs give them (JSON, CSV): one list of names
// and values in order, so that every output shows every field, under the same name.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "cli/picture_check.h"
#include "report/picture_step.h"

// Name: a file's name as the system has it, which every output shows as messages show it.
enum class FieldKind { Null, Number, Text, Name, Bool, Numbers, Texts };

struct PictureField {
    const char* name;              // the field's name in every output
    FieldKind kind;
    unsigned number = 0;                 // Number; Bool, 0 for false
    std::string text = {};               // Text, UTF-8; Name, shown as messages show it
    std::vector<unsigned> numbers = {};  // Numbers, in entries of `group` numbers each (the palette's r, g, b)
    size_t group = 1;
    std::vector<std::string> texts = {};  // Texts, UTF-8
};
using PictureFields = std::vector<PictureField>;

// A picture's fields: its name (the system's); once its header is read (step not null), its
// report's name (the system's, "" when none was written: Null), the header's fields under their record names, the
// palette as sixteen entries of r, g, b, and the guess as its number and its text; for a picture
// checked (--check, --png: check not null, and checked), what the decode found and the PNG written
// of it; last what failed, when anything did.
PictureFields FieldsOfPicture(std::string_view shown_name, const PictureStep* step, std::string_view report_shown,
                              std::string_view failure, const PictureCheck* check = nullptr);
// The names of every field a picture read whole can have (checked too, or not), in order, "error"
// last: a table's columns.
std::vector<const char*> FieldNames(bool checked);
