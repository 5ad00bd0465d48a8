#include "pc/exits.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include "pc/console.h"
#include "pc/files.h"
#include "pc/host.h"
#include "pc/keyboard.h"

void ExitProgram(int code, std::string_view message) {
    GiveBackHost();
    std::fflush(stdout);
    if (!message.empty()) std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
    std::exit(code);
}

// A PC shows the machine's own messages at the cursor on its screen; when the host shows no
// screen, the message goes to standard output as plain text instead.
static void ShowMachineMessage(const std::string& text) {
    if (ScreenShown) {
        WriteMachineMessage(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

void RunErrorExit(uint8_t code, const char* function, const char* file, int line) {
    std::string place = file;
    place = place.substr(place.rfind('/') + 1);
    char text[160];
    std::snprintf(text, sizeof text, "Runtime error %03u at %s (%s:%d).\r\n", unsigned(code), function,
                  place.c_str(), line);
    ShowMachineMessage(text);
    ExitProgram(code);
}

void CheckIo(const char* function, const char* file, int line) {
    if (LastIoResult != 0) RunErrorExit(uint8_t(LastIoResult), function, file, line);
}

void CtrlBreakExit() {
    CtrlBreakPending = false;
    ShowMachineMessage("^C\r\n");
    ExitProgram(CtrlBreakExitCode);
}
