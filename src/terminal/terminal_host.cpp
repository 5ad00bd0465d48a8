#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include "pc/host.h"
#include "pc/interrupts.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "terminal/key_decoder.h"
#include "terminal/mirror.h"
#include "terminal/terminal_host.h"

HostKind InputKind = HostKind::None;
bool ScreenShown;
bool InputEnded = true;

constexpr int InputFd = 0;
constexpr int ScreenFd = 1;
constexpr int FirstIdleWaitMs = 2;   // a poll that finds nothing waits this long for input,
constexpr int LastIdleWaitMs = 256;  // doubling while nothing comes, up to this
constexpr int EscDelayMs = 25;   // a lone Esc is a key once no byte has followed for this long

static termios SavedModes;          // the terminal as we found it
static bool ModesTaken;             // the input terminal is in raw mode
static bool ScreenTaken;            // the screen terminal has auto-wrap off, maybe mouse on
static bool MouseTracking;          // any-motion tracking with SGR reports is on
static timespec LastInputTime;      // when the bytes the decoder holds arrived
static int IdleWaitMs = FirstIdleWaitMs;  // the next idle wait; input that comes ends it at once
static volatile sig_atomic_t ResizeSignalled;
static volatile sig_atomic_t BreakSignalled;
static volatile sig_atomic_t EndSignal;  // SIGTERM or SIGHUP waiting to end the program

static const char LeaveModes[] = "\x1b[0m\x1b[?1006l\x1b[?1003l\x1b[?7h\x1b[?25h";

static void WriteScreen(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = write(ScreenFd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;  // the terminal is gone: nothing more to show
        done += size_t(put);
    }
}

static void TakeTerminalSize() {
    winsize size {};
    if (ioctl(ScreenFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        size.ws_row = ScreenRows;
        size.ws_col = ScreenColumns;
    }
    ForgetMirror(size.ws_row, size.ws_col);
}

// A crash cannot build a mirror safely: put back the modes and let the signal do its work.
static void OnCrash(int signal_number) {
    if (ScreenTaken) (void)!write(ScreenFd, LeaveModes, sizeof LeaveModes - 1);
    if (ModesTaken) tcsetattr(InputFd, TCSAFLUSH, &SavedModes);
    raise(signal_number);  // the handler was installed to run once: this one ends the process
}

static void OnResize(int) { ResizeSignalled = 1; }
static void OnBreak(int) { BreakSignalled = 1; }
static void OnEnd(int signal_number) { EndSignal = signal_number; }

static void Catch(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

static void CatchSignals() {
    Catch(SIGWINCH, OnResize, SA_RESTART);
    Catch(SIGINT, OnBreak, SA_RESTART);
    Catch(SIGTERM, OnEnd, SA_RESTART);
    Catch(SIGHUP, OnEnd, SA_RESTART);
    for (int crash : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) Catch(crash, OnCrash, SA_RESETHAND);
}

static void TakeInputTerminal() {
    if (tcgetattr(InputFd, &SavedModes) != 0) return;
    termios raw = SavedModes;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(InputFd, TCSAFLUSH, &raw) == 0) ModesTaken = true;
}

static void TakeScreen() {
    ScreenTaken = true;
    std::string start = "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";
    if (MouseTracking) start += "\x1b[?1003h\x1b[?1006h";
    WriteScreen(start);
    TakeTerminalSize();
}

void ResetHost() {
    ResetDecoder();
    ForgetMirror(ScreenRows, ScreenColumns);
    InputKind = HostKind::None;
    ScreenShown = false;
    InputEnded = true;
}

void StartHost() {
    InputKind = isatty(InputFd) ? HostKind::Terminal : HostKind::Stream;
    ScreenShown = isatty(ScreenFd);
    InputEnded = false;
    MouseTracking = InputKind == HostKind::Terminal && ScreenShown;
    PointVectorAt(0x33, MouseTracking ? MouseDriverEntry : BareReturnEntry);
    CatchSignals();
    if (InputKind == HostKind::Terminal) TakeInputTerminal();
    if (ScreenShown) TakeScreen();
}

// Whole milliseconds, rounded down: rounding the two parts apart would count a wait across a
// second's boundary up to a millisecond long, and a lone Esc would be settled early.
static int MillisecondsSince(const timespec& then) {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long nanoseconds = (now.tv_sec - then.tv_sec) * 1000000000LL + (now.tv_nsec - then.tv_nsec);
    return int(nanoseconds / 1000000);
}

static void EndOnSignal() {
    int signal_number = EndSignal;
    RestoreTerminal();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

static void TakeSignals() {
    if (EndSignal != 0) EndOnSignal();
    if (BreakSignalled) {
        BreakSignalled = 0;
        CtrlBreakPending = true;
    }
    if (ResizeSignalled && ScreenShown) {
        ResizeSignalled = 0;
        TakeTerminalSize();
    }
}

static void Mirror() {
    if (!ScreenShown) return;
    std::string bytes;
    BuildMirror(bytes);
    if (!bytes.empty()) WriteScreen(bytes);
}

// How long to wait for input: not at all when the program has something to take already,
// only until the Esc delay runs out while a lone Esc waits, else an idle wait that grows while
// nothing comes (or, when the program waits for a key and nothing else can happen, until input
// or a signal comes). The program's polls loop until input comes, and input ends any wait at
// once, so the waits cost no answer time, only the wake-ups of an idle program.
static int WaitTime(bool waiting) {
    if (KeyBufferRoom() < KeyBufferSize || MouseEventsPending()) return 0;
    int wait = waiting ? -1 : IdleWaitMs;
    IdleWaitMs = std::min(2 * IdleWaitMs, LastIdleWaitMs);
    if (DecoderWaiting()) {
        int left = EscDelayMs - MillisecondsSince(LastInputTime);
        wait = left < 0 ? 0 : (wait < 0 || left < wait ? left : wait);
    }
    return wait;
}

static void ReadInput(bool waiting) {
    int room = KeyBufferRoom() - 1;  // one byte gives at most one key; the Esc delay one more
    if (room <= 0) return;
    pollfd input {InputFd, POLLIN, 0};
    int ready = poll(&input, 1, WaitTime(waiting));
    if (ready == 0) {
        if (DecoderWaiting() && MillisecondsSince(LastInputTime) >= EscDelayMs) DecodeIdle();
        return;
    }
    if (ready < 0) return;  // a signal: taken at the next turn
    uint8_t bytes[64];
    ssize_t got = read(InputFd, bytes, size_t(room) < sizeof bytes ? size_t(room) : sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
        DecodeIdle();
        InputEnded = true;
        return;
    }
    clock_gettime(CLOCK_MONOTONIC, &LastInputTime);
    IdleWaitMs = FirstIdleWaitMs;
    DecodeInput(bytes, size_t(got));
}

void HostTurn(bool waiting) {
    if (InputKind == HostKind::None) return;
    TakeSignals();
    Mirror();
    if (!InputEnded) ReadInput(waiting);
    TakeSignals();
}

void RestoreTerminal() {
    if (ScreenTaken) {
        Mirror();
        std::string leave = LeaveModes;
        int row = Memory[CursorPositionAddress + 1] + 1, column = Memory[CursorPositionAddress] + 1;
        if (row > ScreenRows) row = ScreenRows, column = 1;  // parked: the last row
        leave += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
        WriteScreen(leave);
        ScreenTaken = false;
    }
    if (ModesTaken) {
        tcsetattr(InputFd, TCSAFLUSH, &SavedModes);
        ModesTaken = false;
    }
}
