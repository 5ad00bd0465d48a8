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
    if (!message.empty()) std::fputs((std::string(message) + "\n").c_str(), stderr);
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

// Built by appending, with no printf: the web page's program then links no formatter for
// numbers it never prints.
void RunErrorExit(uint8_t code, const char* function, const char* file, int line) {
    std::string place = file;
    place = place.substr(NameStart(place));
    std::string text = "Runtime error ";
    text += char('0' + code / 100);
    text += char('0' + code / 10 % 10);
    text += char('0' + code % 10);
    text += " at ";
    text += function;
    text += " (" + place + ":" + std::to_string(line) + ").";
    ShowMachineMessage(text + "\r\n");
    // The screen may go with the host (a terminal's alternate screen), and the error with it.
    ExitProgram(code, ScreenShown ? text : "");
}

void CheckIo(const char* function, const char* file, int line) {
    if (LastIoResult != 0) RunErrorExit(uint8_t(LastIoResult), function, file, line);
}

void CtrlBreakExit() {
    CtrlBreakPending = false;
    ShowMachineMessage("^C\r\n");
    ExitProgram(CtrlBreakExitCode);
}
