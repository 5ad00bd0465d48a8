// The program's dialogue from top to bottom: title, prompt for a picture's name, the report on
// disk and on screen, and the final reset. It ends the process on every path. Also the steps
// and messages that the command line shares with it.
#pragma once
#include <string>
#include <string_view>

constexpr char ProgramName[] = "hdrvue";  // how the program names itself in its messages
constexpr int FailureExitCode = 1;        // a picture not read or a report not written
constexpr int UsageExitCode = 2;          // a command line that cannot be run

// What completing a typed name appends: ".PCX" when it has no dot, "PCX" when its first dot is
// its last character, else nothing.
std::string NameExtension(std::string_view typed);
// The typed name and its extension, cut to NameStringMax characters.
std::string CompleteName(const std::string& typed);

// The one line for standard error when a picture could not be opened or read, or its report
// not written: the program, the file's name (in the console's code page, shown as printable
// text) and the reason the file layer kept for its last failure.
std::string PictureNotReadMessage(std::string_view picture_name);
std::string ReportNotWrittenMessage(std::string_view report_name);
// Their parts: what failed, in the file layer's words for its last failure ("cannot open: ...",
// "cannot read: ...", "not written: ..."), and the line for a name as the host has it.
std::string PictureFailure();
std::string ReportFailure();
std::string FailureMessage(std::string_view shown_name, std::string_view failure);

// Exit code 0 when the report was written or the prompt given up, 1 when the picture could
// not be read or the report not written, with the message above once the terminal is back.
[[noreturn]] void RunMainFlow();
