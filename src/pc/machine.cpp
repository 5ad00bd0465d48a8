#include "pc/machine.h"
#include <cstring>
#include "pc/console.h"
#include "pc/files.h"
#include "pc/heap.h"
#include "pc/host.h"
#include "pc/interrupts.h"
#include "terminal/key_decoder.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "terminal/mirror.h"
#include "pc/mouse_driver.h"

// Every device but the memory, which the process starts with as zeros.
static void StartDevices() {
    VideoModeByte() = 3;
    InstallInterruptHandlers(true);
    InterruptRegisters = {};
    ResetHeap();
    ClearKeyboard();
    ResetMouseDriver();
    ResetDecoder();
    ForgetMirror(ScreenRows, ScreenColumns);
    LastIoResult = 0;
    InputKind = HostKind::None;
    ScreenShown = false;
    InputEnded = true;
}

void ResetMachine() {
    std::memset(Memory, 0, MemorySize);
    StartDevices();
    StartConsole();
}

// Memory pages the program never touches are never made resident.
void StartMachine() {
    StartDevices();
    StartHost();
    StartConsole();
}
