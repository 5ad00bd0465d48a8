#include "support/faults.h"
#include <stdlib.h>

#ifndef HDRVUE_FAULT_SHIM
#error "the build sets HDRVUE_FAULT_SHIM to the shim's path"
#endif

// The sanitizers' run-time refuses to start behind a library preloaded before it; the shim
// uses none of what it checks, so the check is turned off for the runs that preload it.
static const char SanitizerOptions[] = "ASAN_OPTIONS";
static std::string SavedSanitizerOptions;  // the test's own, put back by ForgetFaults
static bool Preloaded;

void PreloadFault(const char* fault, const std::string& value) {
    if (!Preloaded) {
        const char* own = getenv(SanitizerOptions);
        SavedSanitizerOptions = own != nullptr ? own : "";
        std::string options = SavedSanitizerOptions.empty() ? "" : SavedSanitizerOptions + ":";
        setenv(SanitizerOptions, (options + "verify_asan_link_order=0").c_str(), 1);
        setenv("LD_PRELOAD", HDRVUE_FAULT_SHIM, 1);
        Preloaded = true;
    }
    setenv(fault, value.c_str(), 1);
}

void ForgetFaults() {
    if (!Preloaded) return;
    unsetenv(FailCloseIn);
    unsetenv(SignalBeforeWait);
    unsetenv(SignalBeforeTimedWait);
    unsetenv(NoUnnamedFiles);
    unsetenv(FailReadCloseIn);
    unsetenv(FchmodErrno);
    unsetenv(FailOpendir);
    unsetenv(HangRename);
    unsetenv(RenameTold);
    unsetenv(NoChangeWatch);
    unsetenv(NoLibrary);
    unsetenv("LD_PRELOAD");
    if (SavedSanitizerOptions.empty()) {
        unsetenv(SanitizerOptions);
    } else {
        setenv(SanitizerOptions, SavedSanitizerOptions.c_str(), 1);
    }
    Preloaded = false;
}
