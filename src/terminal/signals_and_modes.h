// Signals and modes: what the terminal host changes in the process and in its terminal, and
// must put back. It owns the signals the process catches (each handler raises a flag that the
// host's turn acts on, and wakes the turn's wait), the input terminal's modes as found and the
// raw modes it is given, and the codes that take and give back the screen terminal. A crash
// puts both back in its handler and dies of its signal; every other way out is the turn's.
#pragma once
#include <csignal>
#include <string>
#include <sys/ioctl.h>

constexpr int InputFd = 0;   // where keys come from
constexpr int ScreenFd = 1;  // where the page is shown

// The screen terminal's window as the kernel tells it, rows, columns and pixels; where it tells
// no rows or columns, a terminal's usual 24 x 80, with no pixels.
winsize ScreenWindow();

// A terminal on standard output that cannot move its cursor (TERM dumb, empty or unset) is
// refused before anything is sent to it, by the screen and by the command line's pictures.
bool TerminalCanShowScreen();       // TERM is set and names a terminal that moves its cursor
[[noreturn]] void RefuseTerminal();  // one line on standard error, and exit 1

extern volatile sig_atomic_t ResizeSignalled;    // SIGWINCH: the screen terminal's size may have changed
extern volatile sig_atomic_t BreakSignalled;     // SIGINT: the PC's Ctrl-Break
extern volatile sig_atomic_t SuspendSignalled;   // SIGTSTP, sent or typed as the suspend character
extern volatile sig_atomic_t ContinueSignalled;  // SIGCONT: someone else may have used the terminal
extern volatile sig_atomic_t EndSignal;  // a signal waiting to end the program once the terminal is back
extern int SignalWakeFd;  // readable once a caught signal came: a wait watches it; -1 when none

extern bool InputModesTaken;   // the input terminal is in raw mode
extern bool ScreenModesTaken;  // the screen terminal has had the taking codes: a crash gives them back

// Catches the signals above, and the crashes; the first call also opens SignalWakeFd.
void CatchSignals();
// Every signal's action as CatchSignals found it, for a program that takes the terminal only for
// a while and then ends by the signals' own actions again.
void ReleaseSignals();
void EmptySignalWake();  // takes what the handlers wrote, so that the next wait sleeps
// Stops the process as SIGTSTP's default action would; returns once it is continued, or at
// once where no shell could continue it. The terminal is the caller's to give back first.
void StopAsSuspended();
void DieOfSignal(int signal_number);  // the signal's default action, which ends the process

void TakeInputModes();        // the modes found are kept, and raw modes set
void RetakeInputModes();      // raw modes again, after someone else had the terminal
void GiveBackInputModes();    // the modes found, with what is still unread dropped

// While a picture is written to the screen terminal: its modes as found, but with no echo of what
// is typed (which would land among the picture's bytes) and no flush of the output waiting for
// the terminal when Ctrl-C or the suspend character is typed (NOFLSH), so that a picture cut off
// is closed where the terminal finds it cut. Given back once what was written has gone out, keys
// typed meanwhile kept.
void TakePictureModes();
void GiveBackPictureModes();

// A mode of the screen terminal: the code that sets it while the host has the screen, and the
// one that resets it as a terminal is found.
struct ScreenMode {
    const char* taken;
    const char* given_back;
};
inline constexpr ScreenMode AutoWrapOff {"\x1b[?7l", "\x1b[?7h"};  // writing the last column neither wraps nor scrolls
inline constexpr ScreenMode AnyMotionTracking {"\x1b[?1003h", "\x1b[?1003l"};  // presses, releases and moves reported
inline constexpr ScreenMode SgrMouseReports {"\x1b[?1006h", "\x1b[?1006l"};   // reports as ESC [ < b ; column ; row M|m
inline constexpr ScreenMode CursorHidden {"\x1b[?25l", "\x1b[?25h"};  // while the hardware cursor is parked or off screen
// A screen of the program's own, as full-screen programs draw on: the shell's screen and its
// cursor are kept, and come back whole when it is given back.
inline constexpr ScreenMode AlternateScreen {"\x1b[?1049h", "\x1b[?1049l"};

inline constexpr char PenReset[] = "\x1b[0m";     // SGR 0: the terminal's own colours
inline constexpr char ClearScreen[] = "\x1b[2J";  // every cell blank in the pen's background

// What the host sends when it takes the screen: the alternate screen, its own pen, auto-wrap
// off, the cursor home and the screen cleared; then, when it tracks the mouse, the mouse's
// reports turned on.
inline const std::string ScreenTakingCodes =
    std::string(AlternateScreen.taken) + PenReset + AutoWrapOff.taken + "\x1b[H" + ClearScreen;
inline const std::string MouseTakingCodes = std::string(AnyMotionTracking.taken) + SgrMouseReports.taken;
// What it sends when it gives the screen back: every mode above reset, whether it was set or not,
// the shell's screen last.
inline const std::string ScreenGivingBackCodes = std::string(PenReset) + SgrMouseReports.given_back +
                                                 AnyMotionTracking.given_back + AutoWrapOff.given_back +
                                                 CursorHidden.given_back + AlternateScreen.given_back;
