// The program's dialogue from top to bottom: title, prompt for a picture's name, the report on
// disk and on screen, and the final reset. It ends the process on every path.
#pragma once
#include <string>

// Completes a typed name: ".PCX" when it has no dot, "PCX" when its first dot is its last
// character; cut to 80 characters.
std::string CompleteName(const std::string& typed);

[[noreturn]] void RunMainFlow();
