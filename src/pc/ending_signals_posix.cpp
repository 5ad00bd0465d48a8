#include "pc/ending_signals.h"
#include <algorithm>
#include <csignal>
#include <iterator>

// Every signal whose default is to end the process, with or without a core, but SIGKILL, which
// no process catches; the real-time signals are numbered at run time, and are all such.
static const int FixedEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
static const int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

static bool IsRealTime(int signal_number) {
#ifdef SIGRTMIN
    return signal_number >= SIGRTMIN && signal_number <= SIGRTMAX;
#else
    (void)signal_number;
    return false;
#endif
}

bool EndsTheProcess(int signal_number) {
    return IsRealTime(signal_number) ||
           std::find(std::begin(FixedEndingSignals), std::end(FixedEndingSignals), signal_number) !=
               std::end(FixedEndingSignals);
}

bool IsCrashSignal(int signal_number) {
    return std::find(std::begin(CrashSignals), std::end(CrashSignals), signal_number) != std::end(CrashSignals);
}
