// The program's dialogue from top to bottom: title, prompt for a picture's name, the report on
// disk and on screen, and the final reset. It ends the process on every path. Also the exit
// codes, which the command line shares with it.
#pragma once
#include <string>
#include <string_view>

constexpr int FailureExitCode = 1;        // a picture not read or a report not written
constexpr int UsageExitCode = 2;          // a command line that cannot be run

// The characters the prompt's field holds: as many as the prompt's text, the widest line of its box.
int PromptFieldWidth();

// Exit code 0 when the report was written or the prompt given up, 1 when the picture could
// not be read or the report not written, with the message above once the terminal is back.
[[noreturn]] void RunMainFlow();
