#include "support/pty_session.h"
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include "pc/codepage.h"
#include "support/cell_colours.h"
#include "terminal/signals_and_modes.h"

extern char** environ;

termios ModesBefore;
std::string ProgramOutput;

using Clock = std::chrono::steady_clock;

static int MasterFd = -1;          // our side of the program's terminal
static int InputMasterFd = -1;     // where typing goes: MasterFd, or a terminal of its own
static pid_t ProgramPid = -1;      // the running program, or -1
static pid_t ShellPid = -1;        // the stand-in shell of a job session, or -1
static bool ProgramReaped;         // its wait status is in ProgramStatus
static int ProgramStatus;
static bool OutputEnded;           // the program's side is closed: nothing more will come
static VTerm* Terminal;            // the emulator that shows what the program wrote
static VTermScreen* TerminalScreen;
static int TerminalRows, TerminalColumns;
static int TerminalMouseMode;       // what the emulator reports of the mouse: a VTERM_PROP_MOUSE_ value
static bool TerminalCursorVisible;  // whether the emulator shows its cursor
static bool TerminalAlternateScreen;  // whether the emulator shows its alternate screen
static int InputPipeFd = -1;       // our end of the program's piped standard input, or -1
// Where the bytes fed so far leave an application program command, ESC _ ... ESC \ (a kitty
// graphics query), which terminals that do not know it drop whole.
enum class ApcPlace { Outside, Escape, Inside, InsideEscape };
static ApcPlace FedApcPlace;
static bool TerminalHasAlternateScreen;  // else it knows no codes for one, as the Linux console
static std::string FedHeld;  // the end of the last piece fed, which may begin such a code

// The test's environment with TERM set to term (left out when null), and COLORTERM set to
// colour_term when one is given, built before a fork because the child may only make
// async-signal-safe calls before it runs the program.
static std::vector<std::string> ProgramEnvironment(const char* term = SessionTerm, const char* colour_term = nullptr) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool replaced = std::strncmp(*entry, "TERM=", 5) == 0 || (colour_term && std::strncmp(*entry, "COLORTERM=", 10) == 0);
        if (!replaced) environment.push_back(*entry);
    }
    if (term != nullptr) environment.push_back(std::string("TERM=") + term);
    if (colour_term != nullptr) environment.push_back(std::string("COLORTERM=") + colour_term);
    return environment;
}

static std::string SavedColourTerm;  // the test process's own COLORTERM, while a session test runs
static bool HadColourTerm;

void SessionTest::SetUp() {
    const char* own = std::getenv("COLORTERM");
    HadColourTerm = own != nullptr;
    SavedColourTerm = own != nullptr ? own : "";
    unsetenv("COLORTERM");
    Folder = MakeScratchFolder();
    ASSERT_FALSE(Folder.empty()) << "no scratch folder";
}

void SessionTest::TearDown() {
    EndSession();
    ForgetFaults();
    RemoveScratchFolder(Folder);
    if (HadColourTerm) setenv("COLORTERM", SavedColourTerm.c_str(), 1);
    else unsetenv("COLORTERM");
}

static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child, between fork and exec: signals as a shell leaves them, no core files in the
// scratch folder when a test kills the program with a crash signal.
static void PrepareChild() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) sigaction(signal_number, &default_action, nullptr);
    rlimit no_core {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
}

static bool OpenTerminal(int rows, int columns, int& slave) {
    EndSession();
    ProgramOutput.clear();
    winsize size {};
    size.ws_row = uint16_t(rows);
    size.ws_col = uint16_t(columns);
    if (openpty(&MasterFd, &slave, nullptr, nullptr, &size) != 0) return false;
    InputMasterFd = MasterFd;
    tcgetattr(MasterFd, &ModesBefore);
    return true;
}

// The emulator's own word on the modes it keeps as properties, apart from the codes that set them.
static int OnTerminalProperty(VTermProp property, VTermValue* value, void*) {
    if (property == VTERM_PROP_MOUSE) TerminalMouseMode = value->number;
    if (property == VTERM_PROP_CURSORVISIBLE) TerminalCursorVisible = value->boolean;
    if (property == VTERM_PROP_ALTSCREEN) TerminalAlternateScreen = value->boolean;
    return 1;
}

static void FeedTerminal(const char* bytes, size_t count);

static void StartEmulator(int rows, int columns, bool alternate_screen = false) {
    static VTermScreenCallbacks callbacks {};
    callbacks.settermprop = OnTerminalProperty;
    Terminal = vterm_new(rows, columns);
    vterm_set_utf8(Terminal, 1);
    TerminalScreen = vterm_obtain_screen(Terminal);
    TerminalMouseMode = VTERM_PROP_MOUSE_NONE;
    TerminalCursorVisible = true;
    TerminalAlternateScreen = false;
    FedApcPlace = ApcPlace::Outside;
    vterm_screen_set_callbacks(TerminalScreen, &callbacks, nullptr);
    vterm_screen_enable_altscreen(TerminalScreen, alternate_screen);
    TerminalHasAlternateScreen = alternate_screen;
    FedHeld.clear();
    vterm_screen_reset(TerminalScreen, 1);
    TerminalRows = rows;
    TerminalColumns = columns;
}

// The program's standard streams as the test chose them, each -1 where the terminal serves.
struct ChildStreams {
    int input = -1, output = -1, error = -1;
};

// Opens what the start asks for beside the terminal: a pipe for the keys, files for the output
// and the errors. False when one of them could not be had.
static bool OpenStreams(const SessionStart& start, ChildStreams& streams) {
    auto open_file = [](const std::string& path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); };
    if (start.piped_input) {
        int pipe_ends[2];
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
        signal(SIGPIPE, SIG_IGN);  // a write after the program has gone fails instead of ending the test
        streams.input = pipe_ends[0];
        InputPipeFd = pipe_ends[1];
    }
    if (!start.output_path.empty() && (streams.output = open_file(start.output_path)) < 0) return false;
    if (!start.error_path.empty() && (streams.error = open_file(start.error_path)) < 0) return false;
    return true;
}

static void CloseStreams(const ChildStreams& streams) {
    for (int fd : {streams.input, streams.output, streams.error}) {
        if (fd >= 0) close(fd);
    }
}

// In the child: the program sides of its terminals as its standard streams (input and screen
// are one terminal unless ScreenApart), in a session of its own, where the terminal is the
// controlling one only when asked; then the pipe and files that stand in for some of them.
static bool ConnectStandardStreams(int input_slave, int screen_slave, SessionTerminal kind,
                                   const ChildStreams& streams) {
    if (kind == SessionTerminal::Controlling) {
        if (login_tty(input_slave) != 0) return false;
    } else if (setsid() < 0 || dup2(input_slave, 0) != 0 || dup2(screen_slave, 1) != 1 || dup2(screen_slave, 2) != 2) {
        return false;
    }
    return (streams.input < 0 || dup2(streams.input, 0) == 0) && (streams.output < 0 || dup2(streams.output, 1) == 1) &&
           (streams.error < 0 || dup2(streams.error, 2) == 2);
}

// Typing before the program runs: the terminal keeps it, in its line editing, for whoever reads.
static bool TypeAhead(std::string_view bytes) {
    return bytes.empty() || write(InputMasterFd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

bool StartSession(const std::string& folder, const SessionStart& start) {
    int slave = -1;
    if (!OpenTerminal(start.rows, start.columns, slave)) return false;
    int input_slave = slave;
    if (start.kind == SessionTerminal::ScreenApart) {
        winsize size {uint16_t(start.rows), uint16_t(start.columns), 0, 0};
        if (openpty(&InputMasterFd, &input_slave, nullptr, nullptr, &size) != 0) return false;
        tcgetattr(InputMasterFd, &ModesBefore);
    }
    ChildStreams streams;
    if (!OpenStreams(start, streams) || !TypeAhead(start.typed_ahead)) return false;
    std::vector<std::string> words {HDRVUE_PROGRAM}, environment = ProgramEnvironment(start.term, start.colour_term);
    words.insert(words.end(), start.arguments.begin(), start.arguments.end());
    std::vector<char*> argv = Pointers(words), envp = Pointers(environment);
    ProgramPid = fork();
    if (ProgramPid == 0) {
        if (!ConnectStandardStreams(input_slave, slave, start.kind, streams) || chdir(folder.c_str()) != 0) _exit(126);
        closefrom(3);
        for (int fd : start.closed) close(fd);
        PrepareChild();
        rlimit address_space {rlim_t(start.address_space), rlim_t(start.address_space)};
        if (start.address_space > 0) setrlimit(RLIMIT_AS, &address_space);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(slave);
    if (input_slave != slave) close(input_slave);
    CloseStreams(streams);
    if (ProgramPid < 0) return false;
    StartEmulator(start.rows, start.columns, start.alternate_screen);
    FeedTerminal(start.shown_before.data(), start.shown_before.size());
    return true;
}

// In the stand-in shell's child: a process group of its own, which takes the terminal from
// the shell when it is a foreground job (with SIGTTOU blocked while it does).
static void RunAsJob(char** argv, char** envp, JobPlace place) {
    setpgid(0, 0);
    sigset_t terminal_stop;
    sigemptyset(&terminal_stop);
    sigaddset(&terminal_stop, SIGTTOU);
    sigprocmask(SIG_BLOCK, &terminal_stop, nullptr);
    if (place == JobPlace::Foreground && tcsetpgrp(0, getpid()) != 0) _exit(126);
    PrepareChild();
    execve(argv[0], argv, envp);
    _exit(127);
}

// The stand-in shell tells the test its job's process id, closes the terminal so that the
// program's end closes it, and lives until the program has ended, without reaping it: the
// program's process group keeps a parent in its session, so it is no orphan, and once the
// shell is gone the test, as the subreaper, reaps the program and sees its own wait status.
bool StartJobSession(const std::string& folder, JobPlace place, char suspend_character,
                     const std::vector<std::string>& program_arguments) {
    int slave = -1, job_pipe[2];
    if (!OpenTerminal(25, 80, slave) || pipe2(job_pipe, O_CLOEXEC) != 0) return false;
    ModesBefore.c_cc[VSUSP] = cc_t(suspend_character);
    tcsetattr(MasterFd, TCSANOW, &ModesBefore);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::vector<std::string> arguments {HDRVUE_PROGRAM}, environment = ProgramEnvironment();
    arguments.insert(arguments.end(), program_arguments.begin(), program_arguments.end());
    std::vector<char*> argv = Pointers(arguments), envp = Pointers(environment);
    ShellPid = fork();
    if (ShellPid == 0) {
        close(MasterFd);
        close(job_pipe[0]);
        if (login_tty(slave) != 0 || chdir(folder.c_str()) != 0) _exit(126);
        pid_t job = fork();
        if (job == 0) RunAsJob(argv.data(), envp.data(), place);
        (void)!write(job_pipe[1], &job, sizeof job);
        for (int fd : {0, 1, 2, job_pipe[1]}) close(fd);
        siginfo_t ended {};
        if (job > 0) waitid(P_PID, id_t(job), &ended, WEXITED | WNOWAIT);
        _exit(0);
    }
    close(slave);
    close(job_pipe[1]);
    pid_t job = -1;
    bool told = ShellPid > 0 && read(job_pipe[0], &job, sizeof job) == ssize_t(sizeof job) && job > 0;
    close(job_pipe[0]);
    if (!told) return false;
    ProgramPid = job;
    StartEmulator(25, 80);
    return true;
}

void CloseProgramInput() {
    if (InputPipeFd >= 0) close(InputPipeFd);
    InputPipeFd = -1;
}

void EndSession() {
    if (ProgramPid > 0 && !ProgramReaped) kill(ProgramPid, SIGKILL);
    if (ShellPid > 0) waitpid(ShellPid, nullptr, 0);  // it ends with the program, leaving it to us
    if (ProgramPid > 0 && !ProgramReaped) waitpid(ProgramPid, &ProgramStatus, 0);
    ShellPid = -1;
    CloseProgramInput();
    ProgramPid = -1;
    ProgramReaped = false;
    OutputEnded = false;
    if (InputMasterFd >= 0 && InputMasterFd != MasterFd) close(InputMasterFd);
    InputMasterFd = -1;
    if (MasterFd >= 0) close(MasterFd);
    MasterFd = -1;
    if (Terminal != nullptr) vterm_free(Terminal);
    Terminal = nullptr;
    TerminalScreen = nullptr;
}

// What the emulator is given of bytes: all but the application program commands, which
// libvterm 0.1 would show as text. An Esc at the end of a piece waits for the next.
static std::string WithoutApc(const char* bytes, size_t count) {
    std::string kept;
    for (const char* at = bytes; at < bytes + count; ++at) {
        switch (FedApcPlace) {
        case ApcPlace::Outside:
            if (*at == '\x1b') FedApcPlace = ApcPlace::Escape;
            else kept += *at;
            break;
        case ApcPlace::Escape:
            FedApcPlace = *at == '_' ? ApcPlace::Inside : ApcPlace::Outside;
            if (*at != '_') kept += std::string("\x1b") + *at;
            break;
        case ApcPlace::Inside: FedApcPlace = *at == '\x1b' ? ApcPlace::InsideEscape : ApcPlace::Inside; break;
        case ApcPlace::InsideEscape: FedApcPlace = *at == '\\' ? ApcPlace::Outside : ApcPlace::Inside; break;
        }
    }
    return kept;
}

// A terminal without an alternate screen does nothing for its codes: libvterm, even with its
// alternate screen off, would still save and restore the cursor for them.
static std::string WithoutAlternateScreen(std::string bytes) {
    if (TerminalHasAlternateScreen) return bytes;
    bytes = FedHeld + bytes;
    FedHeld.clear();
    const std::string_view codes[] = {AlternateScreen.taken, AlternateScreen.given_back};
    for (std::string_view code : codes) {
        for (size_t at; (at = bytes.find(code)) != std::string::npos;) bytes.erase(at, code.size());
    }
    for (size_t length = std::min(bytes.size(), codes[0].size() - 1); length > 0; --length) {
        std::string_view tail(bytes.data() + bytes.size() - length, length);
        if (!codes[0].starts_with(tail) && !codes[1].starts_with(tail)) continue;
        FedHeld = tail;
        bytes.resize(bytes.size() - length);
        break;
    }
    return bytes;
}

// The emulator's answers (to queries the program might send) are read and dropped: the
// program has to work with a terminal that tells it nothing.
static void FeedTerminal(const char* bytes, size_t count) {
    std::string kept = WithoutAlternateScreen(WithoutApc(bytes, count));
    vterm_input_write(Terminal, kept.data(), kept.size());
    char answers[256];
    while (vterm_output_read(Terminal, answers, sizeof answers) > 0) {
    }
}

// Takes in what the program wrote, waiting for it until the deadline. False when nothing more
// can change the terminal: the deadline passed or the program's side had closed already.
static bool ReadProgramOutput(Clock::time_point deadline) {
    if (OutputEnded || MasterFd < 0) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd master {MasterFd, POLLIN, 0};
    int ready = poll(&master, 1, int(left));
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return false;
    char bytes[4096];
    ssize_t got = read(MasterFd, bytes, sizeof bytes);
    if (got > 0) {
        ProgramOutput.append(bytes, size_t(got));
        FeedTerminal(bytes, size_t(got));
    } else if (got == 0 || errno != EINTR) {
        OutputEnded = true;  // EIO: the last holder of the program's side has closed it
    }
    return true;
}

static Clock::time_point Deadline() { return Clock::now() + std::chrono::milliseconds(SessionWaitMs); }

static int CellCount(std::string_view text) {
    int count = 0;
    for (char byte : text) count += (uint8_t(byte) & 0xC0) != 0x80;
    return count;
}

bool WaitForText(int row, int column, std::string_view text) {
    auto deadline = Deadline();
    while (TerminalText(row, column, CellCount(text)) != text) {
        if (!ReadProgramOutput(deadline)) return false;
    }
    return true;
}

bool WaitForTextInRow(int row, std::string_view text) {
    auto deadline = Deadline();
    while (TerminalText(row, 1, TerminalColumns).find(text) == std::string::npos) {
        if (!ReadProgramOutput(deadline)) return false;
    }
    return true;
}

bool WaitForCursor(int row, int column) {
    auto deadline = Deadline();
    while (TerminalCursorRow() != row || TerminalCursorColumn() != column) {
        if (!ReadProgramOutput(deadline)) return false;
    }
    return true;
}

bool WaitForOutput(std::string_view bytes) {
    auto deadline = Deadline();
    while (ProgramOutput.find(bytes) == std::string::npos) {
        if (!ReadProgramOutput(deadline)) return false;
    }
    return true;
}

static bool Reap(bool wait) {
    if (ProgramPid <= 0 || ProgramReaped) return ProgramReaped;
    ProgramReaped = waitpid(ProgramPid, &ProgramStatus, wait ? 0 : WNOHANG) == ProgramPid;
    return ProgramReaped;
}

bool WaitForExit() {
    auto deadline = Deadline();
    while (ReadProgramOutput(deadline)) {
    }
    if (!OutputEnded) return Reap(false);
    // The program's side closes as the process ends: only the kernel's bookkeeping is left.
    while (!Reap(false) && Clock::now() < deadline) poll(nullptr, 0, 1);
    return ProgramReaped;
}

// What the kernel tells of the running program: the bytes its reads have taken in so far (-1
// when it cannot tell), and the state letter of /proc/PID/stat after the command's name in
// brackets (S when it sleeps in a wait, T when stopped).
static long long ProgramBytesRead() {
    std::ifstream counts("/proc/" + std::to_string(ProgramPid) + "/io");
    std::string key;
    long long value = 0;
    while (counts >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

std::string ProgramDescriptor(int fd) {
    std::string link = "/proc/" + std::to_string(ProgramPid) + "/fd/" + std::to_string(fd);
    char target[256];
    ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, size_t(length)) : "";
}

// The fields of /proc/PID/stat after the program's name, from its state letter on; the name is
// in parentheses and may hold anything, so the fields start after the last ')'.
static std::string ProgramStatFields() {
    std::string stat = FileBytes("/proc/" + std::to_string(ProgramPid) + "/stat");
    size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() ? stat.substr(name_end + 2) : "";
}

// utime and stime, the 12th and 13th fields after the state letter.
long long ProgramCpuTicks() {
    std::istringstream fields(ProgramStatFields());
    std::string field;
    for (int skipped = 0; skipped < 11; ++skipped) fields >> field;
    long long user = -1, system = -1;
    fields >> user >> system;
    return user < 0 || system < 0 ? -1 : user + system;
}

static char ProgramState() {
    std::string fields = ProgramStatFields();
    return fields.empty() ? '?' : fields[0];
}

bool SendAndWaitUntilTaken(std::string_view bytes) {
    long long before = ProgramBytesRead();
    SendToProgram(bytes);
    auto deadline = Deadline();
    while (Clock::now() < deadline) {
        if (OutputEnded || Reap(false)) return true;
        if (before >= 0 && ProgramBytesRead() >= before + (long long)(bytes.size()) && ProgramState() == 'S') {
            // Asleep, it has drawn all it will for those keys: the terminal takes all of it.
            while (ReadProgramOutput(Clock::now() + std::chrono::milliseconds(5))) {
            }
            return true;
        }
        ReadProgramOutput(std::min(deadline, Clock::now() + std::chrono::milliseconds(1)));
    }
    return false;
}

bool WaitForStop() {
    auto deadline = Deadline();
    while (ProgramState() != 'T') {
        if (Reap(false) || Clock::now() >= deadline) return false;
        ReadProgramOutput(std::min(deadline, Clock::now() + std::chrono::milliseconds(10)));
    }
    // All it wrote is waiting in the terminal already; a short wait tells there is no more.
    while (ReadProgramOutput(Clock::now() + std::chrono::milliseconds(50))) {
    }
    return true;
}

static bool OnTerminal(int row, int column) {
    return Terminal != nullptr && row >= 1 && row <= TerminalRows && column >= 1 && column <= TerminalColumns;
}

static VTermScreenCell Cell(int row, int column) {
    VTermScreenCell cell {};
    vterm_screen_get_cell(TerminalScreen, VTermPos {row - 1, column - 1}, &cell);
    return cell;
}

std::string TerminalText(int row, int column, int cells) {
    std::string text;
    for (int at = column; at < column + cells; ++at) {
        if (!OnTerminal(row, at)) continue;  // off the terminal: shows as missing text
        uint32_t code = Cell(row, at).chars[0];
        AppendUtf8(text, code == 0 ? U' ' : char32_t(code));
    }
    return text;
}

std::vector<std::string> TerminalBlock(int first_row, int column, int rows, int cells) {
    std::vector<std::string> block;
    for (int row = first_row; row < first_row + rows; ++row) block.push_back(TerminalText(row, column, cells));
    return block;
}

std::string TerminalDump() {
    std::string dump = "\n";
    for (const std::string& row : TerminalBlock(1, 1, TerminalRows, TerminalColumns)) dump += row + "|\n";
    return dump;
}

static int ColourIndex(const VTermColor& colour, bool is_default) {
    if (is_default) return DefaultTerminalColour;
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;  // -2: a direct colour
}

int TerminalBackground(int row, int column) {
    if (!OnTerminal(row, column)) return -3;
    VTermScreenCell cell = Cell(row, column);
    return ColourIndex(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
}

int TerminalForeground(int row, int column) {
    if (!OnTerminal(row, column)) return -3;
    VTermScreenCell cell = Cell(row, column);
    return ColourIndex(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
}

int TerminalColourRgb(int row, int column, bool background) {
    if (!OnTerminal(row, column)) return -3;
    VTermScreenCell cell = Cell(row, column);
    const VTermColor& colour = background ? cell.bg : cell.fg;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return -2;
    return colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
}

std::pair<int, int> TerminalHalves(int row, int column) {
    if (!OnTerminal(row, column)) return {-3, -3};
    return ShownHalves(Cell(row, column));
}

static VTermPos CursorPlace() {
    VTermPos place {-1, -1};
    if (Terminal != nullptr) vterm_state_get_cursorpos(vterm_obtain_state(Terminal), &place);
    return place;
}

int TerminalCursorRow() { return CursorPlace().row + 1; }
int TerminalCursorColumn() { return CursorPlace().col + 1; }

bool TerminalBlank(int row, int column, int rows, int cells, int background) {
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + cells; ++c) {
            if (!OnTerminal(r, c)) return false;
            uint32_t code = Cell(r, c).chars[0];
            if ((code != 0 && code != ' ') || TerminalBackground(r, c) != background) return false;
        }
    }
    return true;
}

// The slave side's input queue, opened afresh by its name: the program's own descriptors may be
// gone with it.
bool WaitForInputWaiting(int count) {
    auto deadline = Deadline();
    while (TerminalInputWaiting() < count) {
        if (Clock::now() >= deadline) return false;
        poll(nullptr, 0, 1);
    }
    return true;
}

int TerminalInputWaiting() {
    if (InputMasterFd < 0) return -1;
    const char* name = ptsname(InputMasterFd);
    int slave = name == nullptr ? -1 : open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) return -1;
    int waiting = -1;
    if (ioctl(slave, FIONREAD, &waiting) != 0) waiting = -1;
    close(slave);
    return waiting;
}

termios SessionModes() {
    termios modes {};
    tcgetattr(InputMasterFd, &modes);
    return modes;
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Whether the output's last word on a mode is the one that leaves it off.
static bool LeftOff(const char* on, const char* off) {
    size_t last_on = ProgramOutput.rfind(on), last_off = ProgramOutput.rfind(off);
    return last_on == std::string::npos || (last_off != std::string::npos && last_off > last_on);
}

// The modes the host changes on the screen terminal, by the codes it names for them.
struct ModeLeft {
    ScreenMode mode;
    const char* changed;  // what the test says when the mode is left set
};
static const ModeLeft ModesLeft[] = {
    {AnyMotionTracking, " any-motion mouse tracking on;"},
    {SgrMouseReports, " SGR mouse reports on;"},
    {AutoWrapOff, " auto-wrap off;"},
    {CursorHidden, " cursor hidden;"},
    {AlternateScreen, " the alternate screen on;"},
};

// The codes are the host's own names, so the emulator's view of the modes it keeps catches a
// code that resets nothing.
std::string ModesLeftChanged() {
    std::string changed;
    for (const ModeLeft& left : ModesLeft) {
        if (!LeftOff(left.mode.taken, left.mode.given_back)) changed += left.changed;
    }
    if (TerminalMouseMode != VTERM_PROP_MOUSE_NONE) changed += " the terminal reports the mouse;";
    if (!TerminalCursorVisible) changed += " the terminal hides its cursor;";
    if (TerminalAlternateScreen) changed += " the terminal shows its alternate screen;";
    return changed;
}

void ExpectTerminalRestored() {
    termios now = SessionModes();
    EXPECT_TRUE(SameModes(now, ModesBefore)) << "lflag " << std::hex << now.c_lflag << " was " << ModesBefore.c_lflag
                                             << ", iflag " << now.c_iflag << " was " << ModesBefore.c_iflag;
    EXPECT_TRUE(now.c_lflag & ICANON) << "line editing is off";
    EXPECT_TRUE(now.c_lflag & ECHO) << "echo is off";
    EXPECT_EQ(ModesLeftChanged(), "");
}

int SessionExitCode() { return ProgramReaped && WIFEXITED(ProgramStatus) ? WEXITSTATUS(ProgramStatus) : -1; }
int SessionExitSignal() { return ProgramReaped && WIFSIGNALED(ProgramStatus) ? WTERMSIG(ProgramStatus) : 0; }

void SendToProgram(std::string_view bytes) {
    int input = InputPipeFd >= 0 ? InputPipeFd : InputMasterFd;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = write(input, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;  // the program is gone
        done += size_t(put);
    }
}

std::string SgrMouseReport(int button, int column, int row, bool release) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row) +
           (release ? "m" : "M");
}

void CloseTerminal() {
    if (InputMasterFd == MasterFd) InputMasterFd = -1;
    if (MasterFd >= 0) close(MasterFd);
    MasterFd = -1;
    OutputEnded = true;
}

void SignalProgram(int signal_number) {
    if (ProgramPid > 0 && !ProgramReaped) kill(ProgramPid, signal_number);
}

void ResizeTerminal(int rows, int columns) {
    vterm_set_size(Terminal, rows, columns);
    TerminalRows = rows;
    TerminalColumns = columns;
    winsize size {};
    size.ws_row = uint16_t(rows);
    size.ws_col = uint16_t(columns);
    ioctl(MasterFd, TIOCSWINSZ, &size);
}

void WipeTerminal() {
    static const char wipe[] = "\x1b" "7\x1b[0m\x1b[2J\x1b" "8";  // save cursor and pen, erase, restore
    FeedTerminal(wipe, sizeof wipe - 1);
}

static int WaitOrKill(pid_t child) {
    auto deadline = Deadline();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) != child) {
        if (Clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        poll(nullptr, 0, 1);
    }
    return status;
}

int RunWithoutTerminal(const std::string& folder, const std::vector<std::string>& arguments, std::string_view input,
                       const std::string& output_path, const std::string& error_path) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return -1;
    // All of the input is in the pipe before the program starts, so no write can meet a
    // reader that has gone.
    bool written = write(pipe_ends[1], input.data(), input.size()) == ssize_t(input.size());
    close(pipe_ends[1]);
    auto open_file = [](const std::string& path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); };
    int output = open_file(output_path), errors = error_path.empty() ? 2 : open_file(error_path);
    std::vector<std::string> words {HDRVUE_PROGRAM}, environment = ProgramEnvironment();
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = Pointers(words), envp = Pointers(environment);
    pid_t child = written && output >= 0 && errors >= 0 ? fork() : -1;
    if (child == 0) {
        setsid();  // no controlling terminal
        if (dup2(pipe_ends[0], 0) < 0 || dup2(output, 1) < 0 || dup2(errors, 2) < 0 || chdir(folder.c_str()) != 0)
            _exit(126);
        PrepareChild();
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(pipe_ends[0]);
    if (output >= 0) close(output);
    if (errors > 2) close(errors);
    return child < 0 ? -1 : WaitOrKill(child);
}
