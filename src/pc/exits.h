// The ways out of the program: the normal exit, the run-time error exit and Ctrl-Break. Every
// one of them lets the host give back what it took (GiveBackHost) before the process ends.
#pragma once
#include <cstdint>
#include <string_view>

// Run-time errors, each the exit code of its way out. A file step's failure ends with its DOS
// error code (CheckIo: 2..5, 100, 101; see files.h); the machine's own faults have these.
constexpr uint8_t HeapExhaustedError = 203;       // no free block for GetHeapBlock
constexpr uint8_t UnhandledInterruptError = 250;  // ours: a vector leads to no handler and no return
constexpr int CtrlBreakExitCode = 255;            // Ctrl-Break, after "^C"

// The screen is left as it is. A message, when there is one, goes to standard error as one
// line after the terminal is given back, so that it stays readable below the screen.
[[noreturn]] void ExitProgram(int code, std::string_view message = {});

// "Runtime error NNN at <function> (<file>:<line>)." and CR LF, on the screen when the host
// shows it (and then on standard error too, once the host has given the screen back), else on
// standard output; ends with code. The place is the caller's.
[[noreturn]] void RunErrorExit(uint8_t code, const char* function = __builtin_FUNCTION(),
                               const char* file = __builtin_FILE(), int line = __builtin_LINE());

// A file step left a failure pending: end through RunErrorExit with it, at the caller's place.
void CheckIo(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
             int line = __builtin_LINE());

[[noreturn]] void CtrlBreakExit();  // "^C" and a line break at the cursor, then exit 255
