// A run of the real hdrvue as its user meets it: the built program in a pseudo-terminal of its
// own, started in a folder of real files, and libvterm as the terminal on the other side. Every
// byte the program writes goes into the emulator and nowhere else: the terminal answers no
// query, so the program must draw without being told anything but the window size. One session
// at a time; its state lives here, like the program's own modules.
//
// Rows and columns count from 1, as on the PC screen and in the terminal's own sequences.
// Colours are those the terminal shows (ANSI indexes), not PC colours.
#pragma once
#include <gtest/gtest.h>
#include <termios.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "support/faults.h"
#include "support/scratch.h"

// How long a wait for a screen state or an exit may take before the test fails: generous, as
// the program may run under the sanitizers on a loaded machine.
constexpr int SessionWaitMs = 20000;

// ANSI colour indexes of the terminal, and what a cell shows when no colour was ever set.
enum TerminalColour { AnsiBlack, AnsiRed, AnsiGreen, AnsiYellow, AnsiBlue, AnsiMagenta, AnsiCyan, AnsiWhite };
constexpr int DefaultTerminalColour = -1;

extern termios ModesBefore;        // the pseudo-terminal's modes before the program ran
extern std::string ProgramOutput;  // every byte the program wrote to its terminal so far

constexpr const char* SessionTerm = "xterm-256color";  // TERM for the program, unless told

// How the program holds its terminal.
enum class SessionTerminal {
    Controlling,  // as a shell starts it: the terminal's hang-up sends it SIGHUP
    Detached,     // in a session of its own, as under setsid: no SIGHUP reaches it
    ScreenApart,  // detached, and drawing on a second terminal: typing goes to the first
};

// Starts the program in folder, in a terminal of rows x columns with the modes a new
// pseudo-terminal has (echo, line editing), started as the test asks. The program leads a
// session of its own: its process group is orphaned, where SIGTSTP and the suspend character
// stop nothing. False when it could not be started.
struct SessionStart {
    int rows = 25, columns = 80;
    std::vector<std::string> arguments;  // after the program's name
    const char* term = SessionTerm;      // TERM for the program; unset when null
    const char* colour_term = nullptr;   // COLORTERM for the program; the test's own when null
    SessionTerminal kind = SessionTerminal::Controlling;
    bool piped_input = false;  // keys from a pipe: SendToProgram writes into it, CloseProgramInput ends it
    std::string output_path;   // standard output into this file, else the terminal
    std::string error_path;    // standard error into this file, else the terminal
    std::string typed_ahead;   // typed on the terminal before the program starts
    std::vector<int> closed;   // standard descriptors the program starts without
    long long address_space = 0;  // the most memory the program may map, in bytes; 0: no limit
    // The terminal keeps an alternate screen apart from its own, as xterm does; else it has one
    // screen, as the Linux console, and the program's page stays on it.
    bool alternate_screen = false;
    std::string shown_before;  // what the terminal shows before the program starts, as a shell drew it
};
bool StartSession(const std::string& folder, const SessionStart& start = {});
void CloseProgramInput();  // the program reads the end of its piped input; nothing when none
// The same, but as a job-control shell runs a command: a stand-in shell leads the session and
// runs the program in a process group of its own, so that the suspend character and SIGTSTP
// stop the program as they stop any job. The test continues it with SIGCONT. The terminal's
// suspend character is set as `stty susp` would before the program starts; the arguments
// follow the program's name.
enum class JobPlace { Foreground, Background };  // a background job never gets the terminal
constexpr char CtrlZ = '\x1a';
bool StartJobSession(const std::string& folder, JobPlace place = JobPlace::Foreground,
                     char suspend_character = CtrlZ, const std::vector<std::string>& arguments = {});
// Kills the program when it still runs and forgets the terminal. Safe to call twice.
void EndSession();

void SendToProgram(std::string_view bytes);  // as typed: one write to the program's input
// Sends bytes, then waits until the program has read them all and sleeps, which it does only
// with no key or mouse event left untaken, or until it has ended; the terminal has then shown
// all it drew. With no bytes, until it sleeps. False when neither came within SessionWaitMs.
bool SendAndWaitUntilTaken(std::string_view bytes);
// The terminal's window closes: our side of the pseudo-terminal the program draws on is
// closed, so the program's reads and writes on its side fail (with ScreenApart, only its
// writes: typing still reaches it). Only typing, WaitForExit and the exit's outcome are left.
void CloseTerminal();
// An SGR mouse report, ESC [ < b ; column ; row, M for a press or a motion, m for a release.
std::string SgrMouseReport(int button, int column, int row, bool release = false);
constexpr int SgrLeftButton = 0;
constexpr int SgrRightButton = 2;
constexpr int SgrMotion = 35;  // 32 marks a motion, 3 that no button is held

// Each waits, taking in the program's output, until its condition holds on the terminal
// (true), or the program has ended without it holding, or SessionWaitMs passed (false).
bool WaitForText(int row, int column, std::string_view text);  // text in UTF-8 from the cell
bool WaitForTextInRow(int row, std::string_view text);          // anywhere in the row
bool WaitForCursor(int row, int column);
bool WaitForOutput(std::string_view bytes);  // bytes anywhere in what the program wrote
// Until the program has ended and its terminal holds all it wrote; false when it still runs.
bool WaitForExit();
// Until the program is stopped and its terminal holds all it wrote before; false when it
// ended or SessionWaitMs passed.
bool WaitForStop();

std::string TerminalText(int row, int column, int cells);  // the cells' glyphs in UTF-8
// Rows first_row on, cells wide each from column: a box as a reader draws it.
std::vector<std::string> TerminalBlock(int first_row, int column, int rows, int cells);
int TerminalBackground(int row, int column);
int TerminalForeground(int row, int column);
// A cell's colour given as red, green, blue (0xRRGGBB); -2 when given as an indexed colour.
int TerminalColourRgb(int row, int column, bool background);
// The colours of a cell's upper and lower half, as support/cell_colours.h reads them.
std::pair<int, int> TerminalHalves(int row, int column);
int TerminalCursorRow();
int TerminalCursorColumn();
std::string TerminalDump();  // every row of the terminal, for a failed test's message
bool TerminalBlank(int row, int column, int rows, int cells, int background);  // spaces only

// The terminal's modes as the program's side of it has them now (read on the master side).
termios SessionModes();
// How many bytes typed on the terminal wait unread on the program's side (the next program to
// read the terminal would get them); -1 when it cannot be told.
int TerminalInputWaiting();
// Until at least count typed bytes wait there: the kernel hands what is typed on to the
// program's side in its own time. False when they did not within SessionWaitMs.
bool WaitForInputWaiting(int count);
bool SameModes(const termios& a, const termios& b);  // the flags and control characters
// What the program's output leaves changed on the terminal after its last sequences: mouse
// tracking or SGR reports on, auto-wrap off, the cursor hidden; "" when nothing.
std::string ModesLeftChanged();
// The terminal as the program found it: the same modes, and nothing above left changed.
void ExpectTerminalRestored();
int SessionExitCode();    // the exit code, or -1 when the program did not exit by itself
int SessionExitSignal();  // the signal that ended the program, or 0

void SignalProgram(int signal_number);
// What the running program's descriptor fd leads to, as /proc shows it ("/dev/null",
// "pipe:[N]", a terminal's path); "" when it is not open.
std::string ProgramDescriptor(int fd);
long long ProgramCpuTicks();  // the CPU time the running program has used, in clock ticks
// The window changes size: the kernel tells the program with SIGWINCH, and the terminal
// keeps what fits, as libvterm does.
void ResizeTerminal(int rows, int columns);
// The terminal loses what it showed (a terminal that blanks itself on a resize); the
// program's pen, cursor and modes stay as they were.
void WipeTerminal();

// Runs the program with no terminal at all, in a session of its own: the arguments after its
// name, standard input a pipe that holds input and then ends, standard output into the file
// output_path and standard error into error_path (the test's own when ""). Its wait status, or
// -1 when it could not be run or did not end.
int RunWithoutTerminal(const std::string& folder, const std::vector<std::string>& arguments, std::string_view input,
                       const std::string& output_path, const std::string& error_path = "");

// A test that runs the program in a fresh folder of its own and leaves nothing behind, not
// even a fault asked of the runs after it. Its runs find no COLORTERM unless the test sets one
// (in the environment or as colour_term), whatever the terminal the tests run in has.
class SessionTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Folder;
};
