// hdrvue: asks for a PCX picture's name and reports its header, on the emulated PC's screen
// and in a .RPT file beside the picture; or, given names on its command line, reports each of
// those on standard output without a screen. The one place that starts both the PC and its host
// (through the system's half of the program, cli/system.h).
#include "pc/files.h"
#include "cli/command_line.h"
#include "cli/system.h"

int main(int argc, char** argv) {
    OpenStandardHandles();
    if (argc == 1) return RunTextScreen();
    argv = ArgumentsInUtf8(argc, argv);
    return RunCommandLine(argc, argv);
}
