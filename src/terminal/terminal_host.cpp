#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <string>
#include <unistd.h>
#include "pc/files.h"
#include "pc/host.h"
#include "pc/host_calls.h"
#include "pc/memory.h"
#include "terminal/clock.h"
#include "terminal/mirror.h"
#include "terminal/signals_and_modes.h"
#include "terminal/terminal_colours.h"
#include "terminal/terminal_host.h"
#include "xterm/key_decoder.h"

HostKind InputKind = HostKind::None;
bool ScreenShown;
bool MouseReported = true;  // the machine's reset keeps its driver until a start decides

constexpr int LeastRows = ScreenRows - 1;  // the page's last row holds nothing a user needs
constexpr int LeastColumns = ScreenColumns;

static bool MouseTracking;          // any-motion tracking with SGR reports is on
static bool SizeNoticeShown;        // the terminal is too small for the page: a notice stands in
static timespec LastInputTime;      // when the bytes the decoder holds arrived
static bool TerminalGone;            // reading or writing the terminal failed: it has hung up

// A failed write means the terminal is gone; the turn that made it ends the program, and the
// writes of the restore that follows are given up at once.
static void WriteScreen(const std::string& bytes) {
    if (!TerminalGone && !WriteAllBytes(ScreenFd, bytes)) TerminalGone = true;
}

// Stands in for the page while the terminal is too small to show it: a clipped page would
// hide boxes that still take keys.
static void ShowSizeNotice() {
    std::string text = "Terminal is " + std::to_string(TerminalColumns) + "x" + std::to_string(TerminalRows) +
                       ", needs " + std::to_string(LeastColumns) + "x" + std::to_string(LeastRows);
    if (int(text.size()) > TerminalColumns) text.resize(size_t(TerminalColumns));
    int row = (TerminalRows - 1) / 2, column = (TerminalColumns - int(text.size())) / 2;
    WriteScreen(PenReset + std::string(CursorHidden.taken) + ClearScreen + CursorPositionCode(row, column) + text);
}

static void ReadTerminalSize() {
    winsize size = ScreenWindow();
    TerminalRows = size.ws_row;
    TerminalColumns = size.ws_col;
    SizeNoticeShown = TerminalRows < LeastRows || TerminalColumns < LeastColumns;
    if (SizeNoticeShown) {
        ShowSizeNotice();
    } else {
        ForgetMirror();
    }
}

static void EnterScreenModes() {
    ScreenModesTaken = true;
    WriteScreen(MouseTracking ? ScreenTakingCodes + MouseTakingCodes : ScreenTakingCodes);
    ReadTerminalSize();
}


void ResetHost() {
    ResetDecoder();
    TerminalRows = ScreenRows;
    TerminalColumns = ScreenColumns;
    ForgetMirror();
    InputKind = HostKind::None;
    ScreenShown = false;
    ColoursExact = false;
    EndInput();
    MouseReported = true;
    SizeNoticeShown = false;
    TerminalGone = false;
}

void StartHost() {
    if (isatty(ScreenFd) && !TerminalCanShowScreen()) RefuseTerminal();
    InputKind = isatty(InputFd) ? HostKind::Terminal : HostKind::Stream;
    ScreenShown = isatty(ScreenFd);
    ColoursExact = ScreenShown && TerminalShowsTrueColour();
    StartInput();
    MouseTracking = InputKind == HostKind::Terminal && ScreenShown;
    MouseReported = MouseTracking;
    CatchSignals();
    if (InputKind == HostKind::Terminal) TakeInputModes();
    if (ScreenShown) EnterScreenModes();
}

static void EndOnSignal() {
    int signal_number = EndSignal;
    GiveBackHost();
    DieOfSignal(signal_number);
}

// Stops the process as SIGTSTP's default action would, with the terminal given back while it
// is stopped; once continued, takes the terminal again and redraws all of it. The modes to give
// back stay those found at the start: when a job is continued, the shell's line editor may be
// holding the terminal in modes of its own.
static void Suspend() {
    SuspendSignalled = 0;
    bool had_modes = InputModesTaken, had_screen = ScreenModesTaken;
    GiveBackHost();
    StopAsSuspended();
    if (EndSignal != 0) EndOnSignal();
    ContinueSignalled = 0;
    if (had_modes) RetakeInputModes();
    if (had_screen) EnterScreenModes();
}

// Continued after a stop that did not give the terminal back (SIGSTOP, or SIGTTIN or SIGTTOU of
// a job sent to the background): the shell may have set its own modes and drawn over the page.
static void ReclaimTerminal() {
    ContinueSignalled = 0;
    if (InputModesTaken) RetakeInputModes();
    if (ScreenModesTaken) EnterScreenModes();
}

static void ActOnSignals() {
    if (EndSignal != 0) EndOnSignal();
    if (SuspendSignalled) Suspend();
    if (ContinueSignalled) ReclaimTerminal();
    if (BreakSignalled) {
        BreakSignalled = 0;
        RaiseCtrlBreak();
    }
    if (ResizeSignalled && ScreenShown) {
        ResizeSignalled = 0;
        ReadTerminalSize();
    }
}

// Nothing is typed blind: while the size notice stands in for the page, keys and mouse reports
// are dropped as they come. Ctrl-C is no key, and still ends the program.
static void DropUnseenInput() {
    if (SizeNoticeShown && InputKind == HostKind::Terminal) DropInput();
}

static void Mirror() {
    if (!ScreenShown || SizeNoticeShown) return;
    std::string bytes;
    BuildMirror(bytes);
    if (!bytes.empty()) WriteScreen(bytes);
}

// A terminal's bytes so far may be a lone Esc or the start of a sequence; a stream has neither.
static bool EscDelayRuns() { return InputKind == HostKind::Terminal && DecoderWaiting(); }

// How long to wait for input: not at all unless the program may sleep, else until input or a
// signal comes, or until the Esc delay runs out while a lone Esc waits. Input ends any wait at
// once, so the wait costs no answer time.
static int WaitTime(bool may_sleep) {
    if (!may_sleep) return 0;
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
static void InputGone() {
    if (InputKind == HostKind::Terminal) {
        TerminalGone = true;
        return;
    }
    DecodeIdle();
    EndInput();
}

// The bytes that wait are read at each turn as far as the PC has room for their keys; the rest
// stay in the terminal's own input queue, which holds the writer back, and nothing read is lost.
// While the PC has no room the input is not even watched: a sequence begun before then waits
// for its rest, which is in that queue, instead of being settled by the Esc delay. Returns
// whether anything was taken in.
static bool ReadInput(bool may_sleep) {
    uint8_t bytes[4096];
    size_t budget = std::min(DecoderByteBudget(may_sleep), sizeof bytes);
    pollfd waits[] = {{budget > 0 ? InputFd : -1, POLLIN, 0}, {SignalWakeFd, POLLIN, 0}};
    int ready = poll(waits, 2, WaitTime(may_sleep));
    if (waits[1].revents != 0) EmptySignalWake();
    if (ready == 0) {
        if (budget == 0 || !EscDelayRuns() || MillisecondsSince(LastInputTime) < EscDelayMs) return false;
        DecodeIdle();
        return true;
    }
    if (ready < 0 || waits[0].revents == 0) return false;  // a signal: acted on at the end of the turn
    ssize_t got = read(InputFd, bytes, budget);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (got <= 0) {
        InputGone();
        return true;
    }
    if (InputKind == HostKind::Stream) {
        DecodeStreamInput(bytes, size_t(got));
        return true;
    }
    LastInputTime = MomentNow();
    DecodeInput(bytes, size_t(got));
    return true;
}

bool HostTurn(bool may_sleep) {
    if (InputKind == HostKind::None) return false;
    ActOnSignals();
    Mirror();
    bool taken_in = false;
    if (!InputEnded && !TerminalGone) taken_in = ReadInput(may_sleep);
    DropUnseenInput();
    if (TerminalGone) EndAsHangUp();
    ActOnSignals();
    return taken_in;
}

// Where the shell's prompt goes on a terminal that has no alternate screen, and so keeps the
// page: the cursor as the program left it, or the last row when the cursor is parked or the size
// notice stands in for the page. A terminal that has one puts back the shell's own cursor.
static std::string RestingCursorMove() {
    int row = CursorRowByte(), column = CursorColumnByte();
    if (row >= ScreenRows) row = ScreenRows - 1, column = 0;
    if (SizeNoticeShown) row = TerminalRows - 1, column = 0;
    return CursorPositionCode(row, column);
}

void GiveBackHost() {
    if (ScreenModesTaken) {
        Mirror();
        WriteScreen(RestingCursorMove() + ScreenGivingBackCodes);
        ScreenModesTaken = false;
    }
    GiveBackInputModes();
}
