// hdrvue: asks for a PCX picture's name and reports its header, on the emulated PC's screen
// and in a .RPT file beside the picture; or, given names on its command line, reports each of
// those on standard output without a screen. The one place that starts both the PC and its host.
#include "boxkit/dialogs.h"
#include "pc/files.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "cli/command_line.h"
#include "report/main_flow.h"

int main(int argc, char** argv) {
    OpenStandardHandles();
    if (argc > 1) return RunCommandLine(argc, argv);
    StartHost();
    StartMachine();
    ToolkitInit();
    RunMainFlow();
}
