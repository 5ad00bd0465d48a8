// A picture's fields as the outputs for other programs give them (JSON, CSV): one list of names
// and values in order, so that every output shows every field, under the same name.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "cli/picture_check.h"
#include "report/picture_step.h"

// Name: a file's name as the system has it, which every output shows as messages show it.
// Findings: a list of what a check found, each its code, its text and whether it is damage.
enum class FieldKind { Null, Number, Text, Name, Bool, Numbers, Findings };

struct PictureField {
    const char* name;              // the field's name in every output
    FieldKind kind;
    unsigned number = 0;                 // Number; Bool, 0 for false
    std::string text = {};               // Text, UTF-8; Name, shown as messages show it
    std::vector<unsigned> numbers = {};  // Numbers, in entries of `group` numbers each (the palette's r, g, b)
    size_t group = 1;
    std::vector<PcxFinding> findings = {};  // Findings
};
using PictureFields = std::vector<PictureField>;

// What a run knows of one picture, for its fields.
struct PictureRecord {
    std::string_view shown_name;          // the picture's name as the system has it
    const PictureStep* step = nullptr;    // once its header is read as a picture's
    std::string_view report_shown = {};   // the report's name as the system has it, "" when none was written
    std::string_view failure = {};        // what failed, "" when nothing did
    const PictureCheck* check = nullptr;  // once decoded, or refused by the decoder (--check, --png)
    bool digested = false;                // its file was read for the digests asked (--checksum)
    unsigned page = 0, pages = 0;         // a DCX file's page (PictureStep's)
};

// A picture's fields: its name (the system's), a DCX file's page and pages; once its header is read (step not null), its
// report's name (Null when none was written), the header's fields under their record names, the
// palette as sixteen entries of r, g, b, the guess as its number and its text, and the file's
// format identifier and media type; the digests asked, once the file was read for them (Null
// when it could not be read whole); for a picture checked, what the decode found and the PNG
// written of it, or for a file that is no PCX picture, its verdict and its finding alone; last
// what failed, when anything did.
PictureFields FieldsOfPicture(const PictureRecord& record);
// The names of every field a picture read whole can have (checked too, or not), in order, "error"
// last: a table's columns.
std::vector<const char*> FieldNames(bool checked);
