// The picture behind a step's header shown on the terminal of standard output, for the command
// line's --show: decoded whole from the file's bytes as red, green and blue, and shown at the
// pixel aspect of the mode the report guesses. Unlike the check, it holds the picture's pixels,
// which the terminal's encoders scale as a whole.
#pragma once
#include <string>
#include "report/picture_step.h"

// Shows the picture of a step that read its file whole and was checked (CheckPicture), after
// whatever standard output holds; a picture the decoder refused shows nothing, and the rows a
// damage left out show black. "" once shown; else why it was not ("not shown: ...").
std::string ShowStepPicture(const PictureStep& step);
