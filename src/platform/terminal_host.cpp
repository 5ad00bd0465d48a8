#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include "platform/host.h"
#include "platform/interrupts.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mirror.h"
#include "platform/mouse_driver.h"

HostKind InputKind = HostKind::None;
bool ScreenShown;
bool InputEnded = true;

constexpr int InputFd = 0;
constexpr int ScreenFd = 1;
constexpr int EscDelayMs = 25;   // a lone Esc is a key once no byte has followed for this long

static termios SavedModes;          // the terminal as we found it
static bool ModesTaken;             // the input terminal is in raw mode
static bool ScreenTaken;            // the screen terminal has auto-wrap off, maybe mouse on
static bool MouseTracking;          // any-motion tracking with SGR reports is on
static timespec LastInputTime;      // when the bytes the decoder holds arrived
static bool LastTurnIdle;            // the turn before found nothing to take and took in nothing
static bool TerminalGone;            // reading or writing the terminal failed: it has hung up
static volatile sig_atomic_t ResizeSignalled;
static volatile sig_atomic_t BreakSignalled;
static volatile sig_atomic_t EndSignal;  // SIGTERM or SIGHUP waiting to end the program

static const char LeaveModes[] = "\x1b[0m\x1b[?1006l\x1b[?1003l\x1b[?7h\x1b[?25h";

// A failed write means the terminal is gone; the turn that made it ends the program, and the
// writes of the restore that follows are given up at once.
static void WriteScreen(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !TerminalGone) {
        ssize_t put = write(ScreenFd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            pollfd screen {ScreenFd, POLLOUT, 0};
            poll(&screen, 1, -1);
            continue;
        }
        if (put <= 0) TerminalGone = true;
        else done += size_t(put);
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

static int MillisecondsSince(const timespec& then) {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int((now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000);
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

// How long to wait for input: not at all unless the program may wait, else until input or a
// signal comes, or until the Esc delay runs out while a lone Esc waits. Input ends any wait at
// once, so the wait costs no answer time.
static int WaitTime(bool may_wait) {
    if (!may_wait) return 0;
    if (!DecoderWaiting()) return -1;
    return std::max(EscDelayMs - MillisecondsSince(LastInputTime), 0);
}

// The terminal has hung up without a SIGHUP reaching us (we are not in its session, or it
// failed first): the program ends as that signal ends it.
static void EndAsHangUp() {
    EndSignal = SIGHUP;
    EndOnSignal();
}

// A terminal whose input ends or fails has gone; a pipe's end leaves every later key as Esc.
static void EndInput() {
    if (InputKind == HostKind::Terminal) {
        TerminalGone = true;
        return;
    }
    DecodeIdle();
    InputEnded = true;
}

// While the key buffer has room to spare, no more bytes are read than it has room for keys,
// so that a paste waits in the terminal rather than being lost. A buffer that fills means the
// program is not reading keys (it waits for a button's release): the bytes are read anyway, so
// that the mouse reports among them still come, and the keys that find the buffer full are
// dropped, as the PC drops them. Returns whether anything was taken in.
static bool ReadInput(bool may_wait) {
    pollfd input {InputFd, POLLIN, 0};
    int ready = poll(&input, 1, WaitTime(may_wait));
    if (ready == 0) {
        if (!DecoderWaiting() || MillisecondsSince(LastInputTime) < EscDelayMs) return false;
        DecodeIdle();
        return true;
    }
    if (ready < 0) return false;  // a signal: taken at the end of the turn
    uint8_t bytes[64];
    int room = KeyBufferRoom() - 1;  // one byte gives at most one key; the Esc delay one more
    size_t limit = room > 0 ? std::min(size_t(room), sizeof bytes) : sizeof bytes;
    ssize_t got = read(InputFd, bytes, limit);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (got <= 0) {
        EndInput();
        return true;
    }
    clock_gettime(CLOCK_MONOTONIC, &LastInputTime);
    DecodeInput(bytes, size_t(got));
    return true;
}

// A turn may sleep only when it and the turn before it found nothing to take and took in
// nothing: the program is then in a poll loop that only input can end. One turn in each pass
// of such a loop may wait (the mouse driver's read, a key read), so the loop sleeps instead of
// spinning, while a key that waits from a paste is taken at once.
void HostTurn(bool found, bool may_wait) {
    if (InputKind == HostKind::None) return;
    TakeSignals();
    Mirror();
    bool taken_in = false;
    if (!InputEnded && !TerminalGone) taken_in = ReadInput(may_wait && !found && LastTurnIdle);
    LastTurnIdle = !found && !taken_in;
    if (TerminalGone) EndAsHangUp();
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
