// hdrvue: asks for a PCX picture's name and reports its header, on the emulated PC's screen
// and in a .RPT file beside the picture.
#include "boxkit/dialogs.h"
#include "pc/machine.h"
#include "report/main_flow.h"

int main() {
    StartMachine();
    ToolkitInit();
    RunMainFlow();
}
