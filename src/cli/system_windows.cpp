// The program on Windows: its arguments taken from the wide command line, in UTF-8 as on Linux,
// and UTF-8 on a console, whose output code page is set for the run and given back as found. It
// draws on no terminal: a Windows console is not the xterm the text screen and the pictures are
// drawn on, so the text screen and --show are for another system's build.
#include "cli/system.h"
#include <windows.h>
#include <fcntl.h>
#include <io.h>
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

// The C run-time of Windows has no stream over memory: the bytes go to a temporary file that the
// system keeps in its cache (and removes as it is closed), and are read back whole as it closes.
static char** MemoryBytes;
static size_t* MemorySize;

FILE* OpenMemoryStream(char** bytes, size_t* size) {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"hdr", 0, name) == 0) return nullptr;
    HANDLE system = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (system == INVALID_HANDLE_VALUE) return nullptr;
    int handle = _open_osfhandle(reinterpret_cast<intptr_t>(system), _O_RDWR | _O_BINARY);
    FILE* stream = handle < 0 ? nullptr : _fdopen(handle, "w+b");
    if (stream == nullptr) {
        if (handle >= 0) _close(handle);
        else CloseHandle(system);
        return nullptr;
    }
    MemoryBytes = bytes;
    MemorySize = size;
    *bytes = nullptr;
    *size = 0;
    return stream;
}

bool CloseMemoryStream(FILE* stream) {
    bool read = std::fflush(stream) == 0 && !std::ferror(stream);
    long size = read ? std::ftell(stream) : -1;
    char* bytes = size >= 0 ? static_cast<char*>(std::malloc(size_t(size) + 1)) : nullptr;
    read = bytes != nullptr && std::fseek(stream, 0, SEEK_SET) == 0 &&
           std::fread(bytes, 1, size_t(size), stream) == size_t(size);
    bool closed = std::fclose(stream) == 0;
    if (!read) std::free(bytes);
    *MemoryBytes = read ? bytes : nullptr;
    *MemorySize = read ? size_t(size) : 0;
    return read && closed;
}
