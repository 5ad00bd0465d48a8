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
#include "platform/mouse_driver.h"

void ResetMachine() {
    std::memset(Memory, 0, MemorySize);
    VideoModeByte() = 3;
    InstallInterruptHandlers(true);
    InterruptRegisters = {};
    ResetHeap();
    ClearKeyboard();
    ResetMouseDriver();
    ResetDecoder();
    LastIoResult = 0;
    InputKind = HostKind::None;
    ScreenShown = false;
    InputEnded = true;
    StartConsole();
}

void StartMachine() {
    ResetMachine();
    StartHost();
}
