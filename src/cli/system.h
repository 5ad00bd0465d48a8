// What the program does differently on each system, chosen by the build: the POSIX half
// (system_posix.cpp) draws on a terminal, the text screen's dialogue and --show's pictures; the
// Windows half (system_windows.cpp) takes the arguments from the wide command line and writes
// UTF-8 to a console, and draws on no terminal (its stand-in for the show's pictures is there).
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// The program's arguments in UTF-8, in place of those main was given (on POSIX, those).
char** ArgumentsInUtf8(int& argc, char** argv);

// Whether the build draws on a terminal: the text screen and --show. The help names them only then.
extern const bool TerminalDrawn;
// The dialogue on the text screen, for a run given no argument; where the build has none, one
// line on standard error that says so and where to turn, and the usage error's exit code.
int RunTextScreen();
// "" when --show can show pictures on the terminal of standard output; else the usage problem.
// A terminal that cannot move its cursor (TERM dumb, empty or unset) is refused as the screen is.
std::string ShowProblem();

// A stream whose bytes are kept in memory, for a writer that writes through a stream (the
// thumbnail's PNG), as POSIX's open_memstream makes one: once CloseMemoryStream closed it, *bytes
// holds them (taken with malloc, for free) and *size their count. nullptr when none can be made.
FILE* OpenMemoryStream(char** bytes, size_t* size);
bool CloseMemoryStream(FILE* stream);  // false when a write failed, or the bytes found no memory
