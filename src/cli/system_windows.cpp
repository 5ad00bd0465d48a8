// The program on Windows: its arguments taken from the wide command line, in UTF-8 as on Linux,
// and UTF-8 on a console, whose output code page is set for the run and given back as found. It
// draws on no terminal: a Windows console is not the xterm the text screen and the pictures are
// drawn on, so the text screen and --show are for another system's build.
#include "cli/system.h"
#include <windows.h>
#include <shellapi.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "report/main_flow.h"
#include "report/picture_step.h"
#include "show/show_picture.h"

static std::vector<std::string> Arguments;
static std::vector<char*> ArgumentList;  // Arguments' texts, then nullptr, as main's argv
static UINT FoundCodePage;               // the console's output code page before the run; 0 while unchanged

static std::string Utf8(const wchar_t* wide) {
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size_t(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

static void GiveBackCodePage() {
    if (FoundCodePage != 0) SetConsoleOutputCP(FoundCodePage);
}

// Ctrl-C, Ctrl-Break and the console's close end the program with the console as it was found.
static BOOL WINAPI GiveBackCodePageOnEnd(DWORD) {
    GiveBackCodePage();
    return FALSE;  // the next handler's turn, and at last the system's, which ends the program
}

// Where standard output or error is a console, it shows what the program writes as UTF-8, as a
// terminal on Linux does; a file or a pipe gets the same bytes as on Linux either way. Standard
// output to a console is buffered as to a file: the C run-time leaves it unbuffered there, and
// writes some of an unbuffered stream's bytes one at a time, which splits a character.
static void TakeConsole() {
    DWORD mode = 0;
    bool output_console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
    bool console = output_console || GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
    if (output_console) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    UINT found = console ? GetConsoleOutputCP() : CP_UTF8;
    if (found == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
    FoundCodePage = found;
    std::atexit(GiveBackCodePage);
    SetConsoleCtrlHandler(GiveBackCodePageOnEnd, TRUE);
}

// main's argv is in the system's ANSI code page, which cannot hold every name: the wide command
// line holds them all.
char** ArgumentsInUtf8(int& argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return argv;
    for (int i = 0; i < count; ++i) Arguments.push_back(Utf8(wide[i]));
    LocalFree(wide);
    for (std::string& argument : Arguments) ArgumentList.push_back(argument.data());
    ArgumentList.push_back(nullptr);
    argc = count;
    TakeConsole();
    return ArgumentList.data();
}

const bool TerminalDrawn = false;

int RunTextScreen() {
    std::fprintf(stderr, "%s: no picture named: the text screen is not in the Windows build; name pictures "
                         "(%s --help), or open the page, hdrvue.html\n", ProgramName, ProgramName);
    return UsageExitCode;
}

std::string ShowProblem() { return "'--show' is not in the Windows build: it shows pictures on a Linux terminal"; }

// The stand-in for the show's module, which the Windows build does not link: --show is refused
// before any picture is read (ShowProblem), so no picture comes here.
void ShowPicture(const RgbImage&, PixelAspect) {}
