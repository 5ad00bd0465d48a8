// hdrvue in a web page: asks for a PCX picture's name and reports its header, on the emulated
// PC's screen and in a .RPT file beside the picture. A page passes no arguments, so the page's
// program is the interactive one alone. The one place that starts both the PC and its host.
#include "boxkit/dialogs.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "report/main_flow.h"

int main() {
    StartHost();
    StartMachine();
    ToolkitInit();
    RunMainFlow();
}
