// The program on a POSIX system: its arguments as the system gives them, and a terminal to draw
// on, the text screen's and the pictures'.
#include "cli/system.h"
#include <stdio.h>
#include <unistd.h>
#include "boxkit/dialogs.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "report/main_flow.h"
#include "terminal/signals_and_modes.h"

char** ArgumentsInUtf8(int&, char** argv) { return argv; }

const bool TerminalDrawn = true;

int RunTextScreen() {
    StartHost();
    StartMachine();
    ToolkitInit();
    RunMainFlow();
}

std::string ShowProblem() {
    if (!isatty(STDOUT_FILENO)) return "'--show' needs standard output to be a terminal";
    if (!TerminalCanShowScreen()) RefuseTerminal();
    return "";
}

FILE* OpenMemoryStream(char** bytes, size_t* size) { return open_memstream(bytes, size); }

bool CloseMemoryStream(FILE* stream) { return std::fclose(stream) == 0; }
