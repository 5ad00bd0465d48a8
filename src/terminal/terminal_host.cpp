#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "terminal/key_decoder.h"
#include "terminal/mirror.h"
#include "terminal/terminal_host.h"

HostKind InputKind = HostKind::None;
bool ScreenShown;
bool InputEnded = true;
bool MouseReported = true;  // the machine's reset keeps its driver until a start decides

constexpr int InputFd = 0;
constexpr int ScreenFd = 1;
constexpr int EscDelayMs = 25;   // a lone Esc is a key once no byte has followed for this long

constexpr int LeastRows = ScreenRows - 1;  // the page's last row holds nothing a user needs
constexpr int LeastColumns = ScreenColumns;

static termios SavedModes;          // the terminal as we found it
static bool ModesTaken;             // the input terminal is in raw mode
static bool ScreenTaken;            // the screen terminal has auto-wrap off, maybe mouse on
static bool MouseTracking;          // any-motion tracking with SGR reports is on
static int TerminalRows = ScreenRows;  // the screen terminal's size, as last read
static int TerminalColumns = ScreenColumns;
static bool SizeNoticeShown;        // the terminal is too small for the page: a notice stands in
static timespec LastInputTime;      // when the bytes the decoder holds arrived
static bool LastTurnIdle;            // the turn before found nothing to take and took in nothing
static bool TerminalGone;            // reading or writing the terminal failed: it has hung up
static volatile sig_atomic_t ResizeSignalled;
static volatile sig_atomic_t BreakSignalled;
static volatile sig_atomic_t SuspendSignalled;   // SIGTSTP, sent or typed as the suspend character
static volatile sig_atomic_t ContinueSignalled;  // SIGCONT: someone else may have used the terminal
static volatile sig_atomic_t EndSignal;  // a signal waiting to end the program once the terminal is back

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

// CUP: the cursor to a cell, counted from 1.
static std::string CursorPositionCode(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

// Stands in for the page while the terminal is too small to show it: a clipped page would
// hide boxes that still take keys.
static void ShowSizeNotice() {
    std::string text = "Terminal is " + std::to_string(TerminalColumns) + "x" + std::to_string(TerminalRows) +
                       ", needs " + std::to_string(LeastColumns) + "x" + std::to_string(LeastRows);
    if (int(text.size()) > TerminalColumns) text.resize(size_t(TerminalColumns));
    int row = (TerminalRows + 1) / 2, column = (TerminalColumns - int(text.size())) / 2 + 1;
    WriteScreen("\x1b[0m\x1b[?25l\x1b[2J" + CursorPositionCode(row, column) + text);
}

static void ReadTerminalSize() {
    winsize size {};
    if (ioctl(ScreenFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        size.ws_row = ScreenRows;
        size.ws_col = ScreenColumns;
    }
    TerminalRows = size.ws_row;
    TerminalColumns = size.ws_col;
    SizeNoticeShown = TerminalRows < LeastRows || TerminalColumns < LeastColumns;
    if (SizeNoticeShown) {
        ShowSizeNotice();
    } else {
        ForgetMirror(TerminalRows, TerminalColumns);
    }
}

// A crash cannot build a mirror safely: put back the modes and let the signal do its work.
static void OnCrash(int signal_number) {
    if (ScreenTaken) (void)!write(ScreenFd, LeaveModes, sizeof LeaveModes - 1);
    if (ModesTaken) tcsetattr(InputFd, TCSAFLUSH, &SavedModes);
    raise(signal_number);  // the handler was installed to run once: this one ends the process
}

// A signal that comes between a turn's look at the flags and its wait for input would be seen
// only once input came: every handler also writes a byte into this pipe, which the wait watches.
static int SignalPipe[2] = {-1, -1};

static void WakeTheWait() {
    int saved = errno;
    (void)!write(SignalPipe[1], "", 1);
    errno = saved;
}

static void OnResize(int) { ResizeSignalled = 1; WakeTheWait(); }
static void OnBreak(int) { BreakSignalled = 1; WakeTheWait(); }
static void OnSuspend(int) { SuspendSignalled = 1; WakeTheWait(); }
static void OnContinue(int) { ContinueSignalled = 1; WakeTheWait(); }
static void OnEnd(int signal_number) { EndSignal = signal_number; WakeTheWait(); }

static void EmptySignalPipe() {
    char bytes[64];
    while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

// Signals whose default action ends the process, but for the crashes and the real-time
// signals: the host ends the process with them in its turn, once the terminal is back.
static const int EndingSignals[] = {
    SIGHUP, SIGQUIT, SIGPIPE, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// Signals that may come from the instruction that faulted, so the process must die in the handler.
static const int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

static void Catch(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// A signal ignored when the program started (nohup, a background job of a shell without job
// control) stays ignored, as the one who started us asked.
static void CatchUnlessIgnored(int signal_number, void (*handler)(int)) {
    struct sigaction found {};
    sigaction(signal_number, nullptr, &found);
    if (found.sa_handler != SIG_IGN) Catch(signal_number, handler, SA_RESTART);
}

static void CatchSignals() {
    Catch(SIGWINCH, OnResize, SA_RESTART);
    Catch(SIGCONT, OnContinue, SA_RESTART);
    CatchUnlessIgnored(SIGINT, OnBreak);
    CatchUnlessIgnored(SIGTSTP, OnSuspend);
    for (int ending : EndingSignals) CatchUnlessIgnored(ending, OnEnd);
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) CatchUnlessIgnored(real_time, OnEnd);
    for (int crash : CrashSignals) Catch(crash, OnCrash, SA_RESETHAND);
}

// Raw input, but for the terminal's own suspend character: ISIG stays on with the interrupt and
// quit characters disabled, so Ctrl-C comes in as a byte (the PC's Ctrl-Break) while the suspend
// character stops the whole job as the shell expects. NOFLSH keeps keys typed ahead of it, and
// the modes change once what was written has gone out (TCSADRAIN), keeping the keys the
// terminal already holds: typed before the first screen, they belong in its field.
// From a background job, tcsetattr stops the process (SIGTTOU) until it is brought to the
// foreground: nothing is written to a terminal that is not ours yet.
static void SetRawModes() {
    termios raw = SavedModes;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG | NOFLSH;
    raw.c_cflag = (raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(InputFd, TCSADRAIN, &raw) == 0) ModesTaken = true;
}

static void EnterRawMode() {
    if (tcgetattr(InputFd, &SavedModes) == 0) SetRawModes();
}

static void EnterScreenModes() {
    ScreenTaken = true;
    std::string start = "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";
    if (MouseTracking) start += "\x1b[?1003h\x1b[?1006h";
    WriteScreen(start);
    ReadTerminalSize();
}

// TERM is what a shell buffer of an editor or a bare serial console sets when it cannot move
// the cursor: the page's codes would show there as garbage.
static bool TerminalCanShowScreen() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

[[noreturn]] static void RefuseTerminal() {
    const char* term = std::getenv("TERM");
    std::string message = "hdrvue: needs a terminal that can show a text screen (TERM is ";
    message += term == nullptr ? "not set)\n" : "\"" + std::string(term) + "\")\n";
    (void)!write(STDERR_FILENO, message.data(), message.size());
    std::exit(EXIT_FAILURE);
}

void ResetHost() {
    ResetDecoder();
    ForgetMirror(ScreenRows, ScreenColumns);
    InputKind = HostKind::None;
    ScreenShown = false;
    InputEnded = true;
    MouseReported = true;
    TerminalRows = ScreenRows;
    TerminalColumns = ScreenColumns;
    SizeNoticeShown = false;
    LastTurnIdle = false;
    TerminalGone = false;
}

void StartHost() {
    if (isatty(ScreenFd) && !TerminalCanShowScreen()) RefuseTerminal();
    InputKind = isatty(InputFd) ? HostKind::Terminal : HostKind::Stream;
    ScreenShown = isatty(ScreenFd);
    InputEnded = false;
    MouseTracking = InputKind == HostKind::Terminal && ScreenShown;
    MouseReported = MouseTracking;
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_NONBLOCK | O_CLOEXEC) != 0) SignalPipe[0] = SignalPipe[1] = -1;
    CatchSignals();
    if (InputKind == HostKind::Terminal) EnterRawMode();
    if (ScreenShown) EnterScreenModes();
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
    GiveBackHost();
    Catch(signal_number, SIG_DFL, 0);
    raise(signal_number);
}

// Stops the process as SIGTSTP's default action would, with the terminal given back while it
// is stopped; once continued, takes the terminal again and redraws all of it. The modes to give
// back stay those found at the start: when a job is continued, the shell's line editor may be
// holding the terminal in modes of its own.
static void Suspend() {
    SuspendSignalled = 0;
    bool had_modes = ModesTaken, had_screen = ScreenTaken;
    GiveBackHost();
    Catch(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP);  // returns once continued, or at once where no shell could continue us
    Catch(SIGTSTP, OnSuspend, SA_RESTART);
    if (EndSignal != 0) EndOnSignal();
    ContinueSignalled = 0;
    if (had_modes) SetRawModes();
    if (had_screen) EnterScreenModes();
}

// Continued after a stop that did not give the terminal back (SIGSTOP, or SIGTTIN or SIGTTOU of
// a job sent to the background): the shell may have set its own modes and drawn over the page.
static void ReclaimTerminal() {
    ContinueSignalled = 0;
    if (ModesTaken) SetRawModes();
    if (ScreenTaken) EnterScreenModes();
}

static void ActOnSignals() {
    if (EndSignal != 0) EndOnSignal();
    if (SuspendSignalled) Suspend();
    if (ContinueSignalled) ReclaimTerminal();
    if (BreakSignalled) {
        BreakSignalled = 0;
        CtrlBreakPending = true;
    }
    if (ResizeSignalled && ScreenShown) {
        ResizeSignalled = 0;
        ReadTerminalSize();
    }
}

// Nothing is typed blind: while the size notice stands in for the page, keys and mouse reports
// are dropped as they come. Ctrl-C is no key, and still ends the program.
static void DropUnseenInput() {
    if (!SizeNoticeShown || InputKind != HostKind::Terminal) return;
    DropKeyEvents();
    DropMouseEvents();
}

static void Mirror() {
    if (!ScreenShown || SizeNoticeShown) return;
    std::string bytes;
    BuildMirror(bytes);
    if (!bytes.empty()) WriteScreen(bytes);
}

// A terminal's bytes so far may be a lone Esc or the start of a sequence; a stream has neither.
static bool EscDelayRuns() { return InputKind == HostKind::Terminal && DecoderWaiting(); }

// How long to wait for input: not at all unless the program may wait, else until input or a
// signal comes, or until the Esc delay runs out while a lone Esc waits. Input ends any wait at
// once, so the wait costs no answer time.
static int WaitTime(bool may_wait) {
    if (!may_wait) return 0;
    if (!EscDelayRuns()) return -1;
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

// Every byte that waits is read at each turn: keys wait in the keyboard's queue, not in the
// terminal, so the mouse reports among them take effect at once. Returns whether anything was
// taken in.
static bool ReadInput(bool may_wait) {
    pollfd waits[] = {{InputFd, POLLIN, 0}, {SignalPipe[0], POLLIN, 0}};
    int ready = poll(waits, 2, WaitTime(may_wait));
    if (waits[1].revents != 0) EmptySignalPipe();
    if (ready == 0) {
        if (!EscDelayRuns() || MillisecondsSince(LastInputTime) < EscDelayMs) return false;
        DecodeIdle();
        return true;
    }
    if (ready < 0 || waits[0].revents == 0) return false;  // a signal: acted on at the end of the turn
    uint8_t bytes[4096];
    ssize_t got = read(InputFd, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (got <= 0) {
        EndInput();
        return true;
    }
    if (InputKind == HostKind::Stream) {
        DecodeStreamInput(bytes, size_t(got));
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
    ActOnSignals();
    Mirror();
    bool taken_in = false;
    if (!InputEnded && !TerminalGone) taken_in = ReadInput(may_wait && !found && LastTurnIdle);
    DropUnseenInput();
    LastTurnIdle = !found && !taken_in;
    if (TerminalGone) EndAsHangUp();
    ActOnSignals();
}

// Where the shell's prompt goes: the cursor as the program left it, or the last row when the
// cursor is parked or the size notice stands in for the page.
static std::string RestingCursorMove() {
    int row = CursorRowByte() + 1, column = CursorColumnByte() + 1;
    if (row > ScreenRows) row = ScreenRows, column = 1;
    if (SizeNoticeShown) row = TerminalRows, column = 1;
    return CursorPositionCode(row, column);
}

// The modes found are put back with what is still unread dropped (TCSAFLUSH): bytes sent for
// the program in raw mode, mouse reports that crossed the end of tracking above all, would
// otherwise reach the shell as typed text.
void GiveBackHost() {
    if (ScreenTaken) {
        Mirror();
        WriteScreen(LeaveModes + RestingCursorMove());
        ScreenTaken = false;
    }
    if (ModesTaken) {
        tcsetattr(InputFd, TCSAFLUSH, &SavedModes);
        ModesTaken = false;
    }
}
