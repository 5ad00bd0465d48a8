#include "pc/machine.h"
#include <cstring>
#include "pc/console.h"
#include "pc/files.h"
#include "pc/heap.h"
#include "pc/host.h"
#include "pc/host_calls.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"

// Every device but the memory, which the process starts with as zeros.
static void StartDevices() {
    VideoModeByte() = 3;
    InstallInterruptHandlers(MouseReported);
    InterruptRegisters = {};
    ResetHeap();
    ClearKeyboard();
    ResetMouseDriver();
    ResetHostCalls();
    StartFileServices();
}

void ResetMachine() {
    std::memset(Memory, 0, MemorySize);
    StartDevices();
    StartConsole();
}

// Memory pages the program never touches are never made resident.
void StartMachine() {
    StartDevices();
    StartConsole();
}
