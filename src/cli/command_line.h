// The program run from a command line: options, then each picture named on it reported as the
// dialogue would report it, on standard output instead of a screen, with no terminal taken.
#pragma once

// Returns the exit code: 0 when every picture was reported (and its report written, unless
// --no-write), 1 when one could not be (each of the others is still done, with one line on
// standard error for each failure), 2 for a usage error; 0 after --help or --version.
int RunCommandLine(int argc, char** argv);
