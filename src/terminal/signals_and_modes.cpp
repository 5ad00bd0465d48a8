#include "terminal/signals_and_modes.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include "pc/ending_signals.h"

volatile sig_atomic_t ResizeSignalled;
volatile sig_atomic_t BreakSignalled;
volatile sig_atomic_t SuspendSignalled;
volatile sig_atomic_t ContinueSignalled;
volatile sig_atomic_t EndSignal;
int SignalWakeFd = -1;
bool InputModesTaken;
bool ScreenModesTaken;

static termios SavedModes;  // the input terminal as we found it
static termios PictureModesFound;  // the screen terminal as found before a picture
static bool PictureModesTaken;      // it has the picture's modes

// A crash cannot build a mirror safely: put back the modes and let the signal do its work.
static void OnCrash(int signal_number) {
    if (ScreenModesTaken) (void)!write(ScreenFd, ScreenGivingBackCodes.data(), ScreenGivingBackCodes.size());
    if (InputModesTaken) tcsetattr(InputFd, TCSAFLUSH, &SavedModes);
    if (PictureModesTaken) tcsetattr(ScreenFd, TCSANOW, &PictureModesFound);
    raise(signal_number);  // the handler was installed to run once: this one ends the process
}

// A signal that comes between a turn's look at the flags and its wait for input would be seen
// only once input came: every handler also writes a byte into this pipe, whose read end is
// SignalWakeFd.
static int SignalWakeWriteFd = -1;

static void WakeTheWait() {
    int saved = errno;
    (void)!write(SignalWakeWriteFd, "", 1);
    errno = saved;
}

static void OnResize(int) { ResizeSignalled = 1; WakeTheWait(); }
static void OnBreak(int) { BreakSignalled = 1; WakeTheWait(); }
static void OnSuspend(int) { SuspendSignalled = 1; WakeTheWait(); }
static void OnContinue(int) { ContinueSignalled = 1; WakeTheWait(); }
static void OnEnd(int signal_number) { EndSignal = signal_number; WakeTheWait(); }

void EmptySignalWake() {
    char bytes[64];
    while (read(SignalWakeFd, bytes, sizeof bytes) > 0) {
    }
}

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

static void OpenSignalWake() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
    SignalWakeFd = ends[0];
    SignalWakeWriteFd = ends[1];
}

// Of the signals that end the process (pc/ending_signals.h): a crash dies in its handler, as the
// instruction that faulted cannot be gone past; SIGINT is the PC's Ctrl-Break; every other ends
// the process in the host's turn, once the terminal is back.
static void CatchEnding(int signal_number) {
    if (!EndsTheProcess(signal_number)) return;
    if (IsCrashSignal(signal_number)) Catch(signal_number, OnCrash, SA_RESETHAND);
    else CatchUnlessIgnored(signal_number, signal_number == SIGINT ? OnBreak : OnEnd);
}

static struct sigaction FoundActions[NSIG];  // each signal's action before CatchSignals
static bool ActionsKept;                     // FoundActions holds them, to be put back

void CatchSignals() {
    if (SignalWakeFd < 0) OpenSignalWake();
    for (int signal_number = 1; signal_number < NSIG && !ActionsKept; ++signal_number) {
        sigaction(signal_number, nullptr, &FoundActions[signal_number]);
    }
    ActionsKept = true;
    Catch(SIGWINCH, OnResize, SA_RESTART);
    Catch(SIGCONT, OnContinue, SA_RESTART);
    CatchUnlessIgnored(SIGTSTP, OnSuspend);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) CatchEnding(signal_number);
}

void ReleaseSignals() {
    for (int signal_number = 1; signal_number < NSIG && ActionsKept; ++signal_number) {
        sigaction(signal_number, &FoundActions[signal_number], nullptr);
    }
    ActionsKept = false;
}

void StopAsSuspended() {
    Catch(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP);
    Catch(SIGTSTP, OnSuspend, SA_RESTART);
}

void DieOfSignal(int signal_number) {
    Catch(signal_number, SIG_DFL, 0);
    raise(signal_number);
}

// Raw input, but for the terminal's own suspend character: ISIG stays on with the interrupt and
// quit characters disabled, so Ctrl-C comes in as a byte (the PC's Ctrl-Break) while the suspend
// character stops the whole job as the shell expects. NOFLSH keeps keys typed ahead of it, and
// the modes change once what was written has gone out (TCSADRAIN), keeping the keys the
// terminal already holds: typed before the first screen, they belong in its field.
// From a background job, tcsetattr stops the process (SIGTTOU) until it is brought to the
// foreground: nothing is written to a terminal that is not ours yet.
void RetakeInputModes() {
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
    if (tcsetattr(InputFd, TCSADRAIN, &raw) == 0) InputModesTaken = true;
}

void TakeInputModes() {
    if (tcgetattr(InputFd, &SavedModes) == 0) RetakeInputModes();
}

// The modes found are put back with what is still unread dropped (TCSAFLUSH): bytes sent for
// the program in raw mode, mouse reports that crossed the end of tracking above all, would
// otherwise reach the shell as typed text.
void GiveBackInputModes() {
    if (!InputModesTaken) return;
    tcsetattr(InputFd, TCSAFLUSH, &SavedModes);
    InputModesTaken = false;
}

void TakePictureModes() {
    if (tcgetattr(ScreenFd, &PictureModesFound) != 0) return;
    termios quiet = PictureModesFound;
    quiet.c_lflag &= ~tcflag_t(ECHO | ECHONL);
    quiet.c_lflag |= NOFLSH;
    PictureModesTaken = tcsetattr(ScreenFd, TCSANOW, &quiet) == 0;
}

void GiveBackPictureModes() {
    if (!PictureModesTaken) return;
    tcsetattr(ScreenFd, TCSADRAIN, &PictureModesFound);  // a flush may drop nothing of the picture until then
    PictureModesTaken = false;
}

winsize ScreenWindow() {
    winsize size {};
    if (ioctl(ScreenFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) size = {24, 80, 0, 0};
    return size;
}

// TERM is what a shell buffer of an editor or a bare serial console sets when it cannot move
// the cursor: the page's codes would show there as garbage.
bool TerminalCanShowScreen() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

[[noreturn]] void RefuseTerminal() {
    const char* term = std::getenv("TERM");
    std::string message = "hdrvue: needs a terminal that can show a text screen (TERM is ";
    if (term == nullptr) message += "not set)\n";
    else ((message += '"') += term) += "\")\n";
    (void)!write(STDERR_FILENO, message.data(), message.size());
    std::exit(EXIT_FAILURE);
}
