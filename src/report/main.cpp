// hdrvue: asks for a PCX picture's name and reports its header, on the emulated PC's screen
// and in a .RPT file beside the picture. The one place that starts both the PC and its host.
#include "boxkit/dialogs.h"
#include "pc/machine.h"
#include "report/main_flow.h"
#include "terminal/terminal_host.h"

int main() {
    StartMachine();
    StartHost();
    ToolkitInit();
    RunMainFlow();
}
