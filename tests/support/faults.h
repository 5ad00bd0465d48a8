// The fault shim (support/fault_shim.c) preloaded into the program's next runs, with one fault
// asked for, until ForgetFaults. The runs take it from the test's environment.
#pragma once
#include <string>

constexpr const char* FailCloseIn = "HDRVUE_FAIL_CLOSE_IN";          // a folder: close() of a file written there fails
constexpr const char* SignalBeforeWait = "HDRVUE_SIGNAL_BEFORE_WAIT";  // a signal number: raised before the first endless wait
constexpr const char* SignalBeforeTimedWait = "HDRVUE_SIGNAL_BEFORE_TIMED_WAIT";  // the same before the first wait of a bounded time
constexpr const char* NoUnnamedFiles = "HDRVUE_NO_UNNAMED_FILES";      // a file: told of each unnamed file refused
constexpr const char* FailReadCloseIn = "HDRVUE_FAIL_READ_CLOSE_IN";   // a folder: close() of a file read there fails
constexpr const char* FchmodErrno = "HDRVUE_FCHMOD_ERRNO";             // an errno number: every fchmod() fails with it
constexpr const char* FailOpendir = "HDRVUE_FAIL_OPENDIR";             // a folder: opendir() of it fails with EACCES
constexpr const char* HangRename = "HDRVUE_HANG_RENAME";               // any value: every rename() waits without end
constexpr const char* RenameTold = "HDRVUE_RENAME_TOLD";               // a file: told of each hung rename() as it begins
constexpr const char* NoChangeWatch = "HDRVUE_NO_CHANGE_WATCH";        // any value: no folder can be watched for changes
constexpr const char* NoLibrary = "HDRVUE_NO_LIBRARY";                 // a library's soname: dlopen() of it fails

void PreloadFault(const char* fault, const std::string& value);
void ForgetFaults();  // the runs after it are the program alone; nothing when no fault was asked for
