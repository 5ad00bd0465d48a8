#include "platform/machine.h"
#include <cstring>
#include "platform/console.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mirror.h"
#include "platform/mouse_driver.h"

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
    StartFileServices();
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
