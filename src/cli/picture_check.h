// The picture behind a step's header, for the command line: decoded from the file's bytes a row
// at a time, told whole or damaged, and written as PNG where the step says its PNG goes, replaced
// as the report is. One row is all of the picture held at once.
#pragma once
#include <string>
#include "report/picture_step.h"

// Decodes the picture of a step that read its file whole (StepOptions::read_whole_file) into
// step.check, and writes its PNG when step.check.png_name names one.
void CheckPicture(PictureStep& step);

// What the check found wrong, as messages say it ("damaged: data ends at row 57 of 200", "not
// decoded: 2 bits x 2 planes"); "" for an intact picture.
std::string CheckFailure(const PictureCheck& check);
// The line after the report's eleven: "Picture: 320x200, 256 colours, intact", or "Picture: "
// and the failure.
std::string CheckLine(const PictureCheck& check);
