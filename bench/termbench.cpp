// termbench: runs hdrvue's name prompt, dialog's input box and a blocking C program (the
// floor: it shows the prompt's text and only echoes), each in its own 80x25 pseudo-terminal,
// and prints side by side what they cost: CPU while the prompt waits and over the whole run,
// bytes sent, times from a key to its effect, and memory; then hdrvue's CPU in its other
// waits. A terminal emulator of its own (libvterm) reads what each program sends, so "the
// frame is complete" and "the key was echoed" mean what a user would see. It prints figures
// and asserts nothing.
//
//   termbench HDRVUE FLOOR SAMPLES [--runs N] [--idle SECONDS] [--keys N]
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>
#include <vterm.h>

constexpr int Rows = 25;
constexpr int Columns = 80;
constexpr int SettleMs = 300;     // a screen this long without output has stopped changing
constexpr int KeyQuietMs = 40;    // after a key, this long without output ends its answer
constexpr int GiveUpMs = 5000;    // a program that shows nothing for this long has failed
constexpr int KeysPerBatch = 25;  // typed, then taken back with Backspace: both fields hold it
constexpr int FloodKeys = 20;     // typed while a button is held: more than the key buffer holds
static const char PromptText[] = "Type a .PCX file name:";

// The run's choices, from the command line.
static std::string HdrvuePath, FloorPath, SamplesDir;
static int Runs = 3;
static int IdleSeconds = 10;
static int TimedKeys = 50;

// What a cell looks like on the emulated terminal: enough to tell a change a user would see.
struct CellLook {
    uint32_t character;
    uint32_t foreground, background;  // 0xRRGGBB after the palette
    unsigned attributes;              // bold, underline, blink, reverse
};

// The terminal the current program draws on, as libvterm shows it, and what the benchmark
// has seen of its output so far.
static VTerm* Terminal;
static VTermScreen* Screen;
static int ReplyFd = -1;                        // where the terminal's own answers go
static CellLook SeenCells[Rows][Columns];       // the screen after the last byte fed
static bool ScreenChanged;                      // a fed byte changed a cell
static long BytesSeen;                          // everything the program sent so far
static long LastChangeByte;                     // the count of bytes up to the last change
static timespec LastChangeTime;                 // when the read that held it returned

// One program under test, on the master side of its pseudo-terminal.
struct Child {
    pid_t pid = -1;
    int master = -1;
    int pidfd = -1;        // readable once the program has ended
    timespec started {};   // just before the fork
    bool ended = false;
    int status = 0;
    long max_rss_kb = 0;   // from wait4 once it ended
    double cpu_ms = -1;    // user and system time over the whole run, from wait4
};

static timespec Now() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

static double MsBetween(const timespec& from, const timespec& to) {
    return double(to.tv_sec - from.tv_sec) * 1e3 + double(to.tv_nsec - from.tv_nsec) / 1e6;
}

static uint32_t Rgb(VTermColor colour) {
    vterm_screen_convert_color_to_rgb(Screen, &colour);
    return uint32_t(colour.rgb.red) << 16 | uint32_t(colour.rgb.green) << 8 | colour.rgb.blue;
}

static CellLook LookAt(int row, int column) {
    VTermScreenCell cell {};
    vterm_screen_get_cell(Screen, VTermPos {row, column}, &cell);
    unsigned attributes = cell.attrs.bold | cell.attrs.underline << 1 | cell.attrs.blink << 3 |
                          cell.attrs.reverse << 4;
    uint32_t character = cell.chars[0] == 0 ? ' ' : cell.chars[0];
    return {character, Rgb(cell.fg), Rgb(cell.bg), attributes};
}

static bool SameLook(const CellLook& a, const CellLook& b) {
    return a.character == b.character && a.foreground == b.foreground && a.background == b.background &&
           a.attributes == b.attributes;
}

// libvterm names the cells that may have changed only through this hook; a cell rewritten
// with what it already showed is not a change.
static int OnDamage(VTermRect rect, void*) {
    for (int row = rect.start_row; row < rect.end_row; ++row) {
        for (int column = rect.start_col; column < rect.end_col; ++column) {
            CellLook look = LookAt(row, column);
            if (SameLook(look, SeenCells[row][column])) continue;
            SeenCells[row][column] = look;
            ScreenChanged = true;
        }
    }
    return 1;
}

// A real terminal answers the queries a program sends it; so does this one.
static void OnReply(const char* bytes, size_t length, void*) {
    if (ReplyFd >= 0) (void)!write(ReplyFd, bytes, length);
}

static const VTermScreenCallbacks ScreenHooks = {OnDamage, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr};

static void StartTerminal(int master) {
    if (Terminal) vterm_free(Terminal);
    Terminal = vterm_new(Rows, Columns);
    vterm_set_utf8(Terminal, 1);
    vterm_output_set_callback(Terminal, OnReply, nullptr);
    Screen = vterm_obtain_screen(Terminal);
    vterm_screen_enable_altscreen(Screen, 1);
    vterm_screen_set_callbacks(Screen, &ScreenHooks, nullptr);
    vterm_screen_set_damage_merge(Screen, VTERM_DAMAGE_CELL);
    vterm_screen_reset(Screen, 1);
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) SeenCells[row][column] = LookAt(row, column);
    ReplyFd = master;
    ScreenChanged = false;
    BytesSeen = LastChangeByte = 0;
}

static std::string ScreenText() {
    std::string text;
    for (int row = 0; row < Rows; ++row) {
        char line[Columns * 4 + 1];
        size_t length = vterm_screen_get_text(Screen, line, sizeof line - 1,
                                              VTermRect {row, row + 1, 0, Columns});
        text.append(line, length);
        text += '\n';
    }
    return text;
}

static bool PromptShown() { return ScreenText().find(PromptText) != std::string::npos; }

// The blue of the PC's and of curses' screens: palette entry 4 on an xterm-like terminal.
static bool CornersBlue() {
    VTermColor blue;
    vterm_color_indexed(&blue, 4);
    uint32_t want = Rgb(blue);
    for (VTermPos corner : {VTermPos {0, 0}, VTermPos {0, Columns - 1}, VTermPos {Rows - 1, 0},
                            VTermPos {Rows - 1, Columns - 1}}) {
        const CellLook& look = SeenCells[corner.row][corner.col];
        uint32_t shown = look.attributes & 16 ? look.foreground : look.background;
        if (shown != want) return false;
    }
    return true;
}

static void ChildSetUp(const std::string& directory) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    for (const char* name : {"ESCDELAY", "DIALOGRC", "LINES", "COLUMNS", "TMUX", "STY"}) unsetenv(name);
}

// The stand-in for a program (no arguments): one that only holds the terminal open, so that
// the kernel's line discipline (cooked, echo on) is all that answers.
static const std::vector<std::string> KernelEcho = {};

// Starts argv in a fresh 80x25 pseudo-terminal, or the stand-in.
static Child Spawn(const std::vector<std::string>& argv, const std::string& directory) {
    Child child;
    winsize size {};
    size.ws_row = Rows;
    size.ws_col = Columns;
    child.started = Now();
    child.pid = forkpty(&child.master, nullptr, nullptr, &size);
    if (child.pid < 0) {
        perror("forkpty");
        exit(2);
    }
    if (child.pid == 0) {
        ChildSetUp(directory);
        while (argv.empty()) pause();
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    child.pidfd = int(syscall(SYS_pidfd_open, child.pid, 0));
    StartTerminal(child.master);
    return child;
}

static void Reap(Child& child, int options) {
    if (child.ended) return;
    rusage usage {};
    if (wait4(child.pid, &child.status, options, &usage) != child.pid) return;
    child.ended = true;
    child.max_rss_kb = usage.ru_maxrss;
    child.cpu_ms = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Feeds one read's bytes to the terminal one at a time, so that the byte that completed a
// change is known exactly.
static void Feed(const char* bytes, ssize_t length, const timespec& arrived) {
    for (ssize_t i = 0; i < length; ++i) {
        ScreenChanged = false;
        vterm_input_write(Terminal, bytes + i, 1);
        ++BytesSeen;
        if (!ScreenChanged) continue;
        LastChangeByte = BytesSeen;
        LastChangeTime = arrived;
    }
}

// Waits up to timeout_ms for output (or the program's end) and takes what came. Returns the
// bytes read, 0 for nothing, -1 once the terminal has closed.
static ssize_t ReadOutput(Child& child, int timeout_ms) {
    pollfd fds[2] = {{child.master, POLLIN, 0}, {child.pidfd, POLLIN, 0}};
    int ready = poll(fds, child.pidfd >= 0 ? 2 : 1, timeout_ms);
    if (ready <= 0) return 0;
    if (fds[1].revents & POLLIN) Reap(child, WNOHANG);
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return 0;
    char bytes[4096];
    ssize_t got = read(child.master, bytes, sizeof bytes);
    timespec arrived = Now();
    if (got <= 0) return got < 0 && errno == EINTR ? 0 : -1;
    Feed(bytes, got, arrived);
    return got;
}

// Takes output until none has come for quiet_ms. Returns the bytes taken.
static long DrainUntilQuiet(Child& child, int quiet_ms) {
    long before = BytesSeen;
    while (ReadOutput(child, quiet_ms) > 0) {}
    return BytesSeen - before;
}

struct Frame {
    bool complete = false;
    long bytes = 0;       // up to and including the last byte that changed the screen
    double ms = 0;        // from the start to the read that held that byte
    bool blue = false;
};

static Frame WaitForFrame(Child& child) {
    Frame frame;
    timespec quiet_since = Now();
    while (MsBetween(child.started, Now()) < GiveUpMs) {
        ssize_t got = ReadOutput(child, SettleMs);
        if (got < 0) break;
        if (got > 0) {
            quiet_since = Now();
            continue;
        }
        if (MsBetween(quiet_since, Now()) >= SettleMs && PromptShown()) {
            frame = {true, LastChangeByte, MsBetween(child.started, LastChangeTime), CornersBlue()};
            break;
        }
    }
    return frame;
}

// The process's CPU time so far in clock ticks (utime + stime, fields 14 and 15 of
// /proc/PID/stat), and in nanoseconds from the scheduler's own count.
struct CpuUse {
    long ticks = 0;
    long long nanoseconds = 0;
    long switches = 0;  // context switches, voluntary and not: each one a wake-up or a preemption
};

static std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

static long StatusField(pid_t pid, const char* name) {
    std::string status = ReadFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find(name);
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + std::strlen(name));
}

static CpuUse ReadCpuUse(pid_t pid) {
    CpuUse use;
    std::string proc = "/proc/" + std::to_string(pid);
    std::string stat = ReadFile(proc + "/stat");
    size_t after_name = stat.rfind(')');
    if (after_name != std::string::npos) {
        std::istringstream fields(stat.substr(after_name + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int number = 3; number <= 15 && fields >> field; ++number) {
            if (number == 14) utime = std::atol(field.c_str());
            if (number == 15) stime = std::atol(field.c_str());
        }
        use.ticks = utime + stime;
    }
    use.nanoseconds = std::atoll(ReadFile(proc + "/schedstat").c_str());
    use.switches = StatusField(pid, "voluntary_ctxt_switches:") + StatusField(pid, "nonvoluntary_ctxt_switches:");
    return use;
}

struct Idle {
    double tick_percent, exact_percent, wakeups_per_second;
};

static Idle MeasureIdle(Child& child) {
    CpuUse before = ReadCpuUse(child.pid);
    timespec start = Now();
    while (MsBetween(start, Now()) < IdleSeconds * 1000.0) ReadOutput(child, 100);
    CpuUse after = ReadCpuUse(child.pid);
    double seconds = MsBetween(start, Now()) / 1e3;
    double tick_seconds = double(after.ticks - before.ticks) / double(sysconf(_SC_CLK_TCK));
    double exact_seconds = double(after.nanoseconds - before.nanoseconds) / 1e9;
    return {100 * tick_seconds / seconds, 100 * exact_seconds / seconds,
            double(after.switches - before.switches) / seconds};
}

struct KeyAnswer {
    double latency_us = -1;  // from the write of the key to the read that changed the screen
    long bytes = 0;          // everything sent in answer, until quiet
    double cpu_us = -1;      // the program's CPU time spent on it, by the scheduler's count,
    double cpu_to_echo_us = -1;  // all of it until quiet, and as much as was spent by the echo
};

static KeyAnswer TypeKey(Child& child, char key) {
    KeyAnswer answer;
    long before = BytesSeen;
    long long cpu_before = ReadCpuUse(child.pid).nanoseconds;
    timespec sent = Now();
    ScreenChanged = false;
    if (write(child.master, &key, 1) != 1) return answer;
    while (MsBetween(sent, Now()) < GiveUpMs) {
        long change_before = LastChangeByte;
        if (ReadOutput(child, GiveUpMs) < 0) break;
        if (LastChangeByte == change_before) continue;
        answer.latency_us = MsBetween(sent, LastChangeTime) * 1e3;
        answer.cpu_to_echo_us = double(ReadCpuUse(child.pid).nanoseconds - cpu_before) / 1e3;
        break;
    }
    DrainUntilQuiet(child, KeyQuietMs);
    answer.bytes = BytesSeen - before;
    answer.cpu_us = double(ReadCpuUse(child.pid).nanoseconds - cpu_before) / 1e3;
    return answer;
}

static double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Types TimedKeys letters in batches that fit either field, taking each batch back with
// Backspace (untimed) so that every timed letter is echoed. Returns the answers to the letters.
static std::vector<KeyAnswer> TypeLetters(Child& child) {
    std::vector<KeyAnswer> answers;
    while (int(answers.size()) < TimedKeys) {
        int batch = std::min(KeysPerBatch, TimedKeys - int(answers.size()));
        for (int i = 0; i < batch; ++i) answers.push_back(TypeKey(child, char('a' + i % 26)));
        for (int i = 0; i < batch; ++i) TypeKey(child, '\x7f');
    }
    return answers;
}

static double MedianLatency(const std::vector<KeyAnswer>& answers) {
    std::vector<double> latencies;
    for (const KeyAnswer& answer : answers)
        if (answer.latency_us >= 0) latencies.push_back(answer.latency_us);
    return Median(latencies);
}

static void EndChild(Child& child) {
    for (int waited = 0; !child.ended && waited < 3000; waited += 10) {
        Reap(child, WNOHANG);
        if (!child.ended) ReadOutput(child, 10);
    }
    if (!child.ended) {
        kill(child.pid, SIGKILL);
        Reap(child, 0);
    }
    if (child.pidfd >= 0) close(child.pidfd);
    close(child.master);
    ReplyFd = -1;
}

// The median echo time of the pty itself: a terminal in cooked mode with echo on and nobody
// reading it.
static double MeasureEcho() {
    Child child = Spawn(KernelEcho, "");
    usleep(50000);  // let the child settle into pause()
    double median = MedianLatency(TypeLetters(child));
    kill(child.pid, SIGKILL);
    EndChild(child);
    return median;
}

// A lone Esc: the time until its effect shows, a changed screen or the program's end.
static double TimeEsc(Child& child) {
    char escape = '\x1b';
    long change_before = LastChangeByte;
    timespec sent = Now();
    if (write(child.master, &escape, 1) != 1) return -1;
    while (MsBetween(sent, Now()) < GiveUpMs) {
        ssize_t got = ReadOutput(child, GiveUpMs);
        if (LastChangeByte != change_before) return MsBetween(sent, LastChangeTime);
        if (child.ended || got < 0) return MsBetween(sent, Now());
    }
    return -1;
}

// One program's figures from one run.
struct Figures {
    bool ran = false;
    Frame frame;
    Idle idle {};
    double first_key_bytes = -1, median_key_bytes = -1;
    double latency_us = -1, key_cpu_us = -1, echo_cpu_us = -1;
    double esc_ms = -1;
    double hwm_mb = -1, max_rss_mb = -1;
    double run_cpu_ms = -1;
    int exit_status = -1;
};

static Figures MeasureProgram(const std::vector<std::string>& argv, const std::string& directory) {
    Figures figures;
    Child child = Spawn(argv, directory);
    figures.frame = WaitForFrame(child);
    if (!figures.frame.complete) {
        fprintf(stderr, "termbench: %s showed no settled prompt; its screen:\n%s", argv[0].c_str(),
                ScreenText().c_str());
        kill(child.pid, SIGKILL);
        EndChild(child);
        return figures;
    }
    figures.ran = true;
    figures.idle = MeasureIdle(child);
    figures.first_key_bytes = double(TypeKey(child, 'x').bytes);
    TypeKey(child, '\x7f');
    DrainUntilQuiet(child, SettleMs);
    std::vector<KeyAnswer> answers = TypeLetters(child);
    figures.latency_us = MedianLatency(answers);
    std::vector<double> bytes, cpu, echo_cpu;
    for (const KeyAnswer& answer : answers) {
        bytes.push_back(double(answer.bytes));
        cpu.push_back(answer.cpu_us);
        echo_cpu.push_back(answer.cpu_to_echo_us);
    }
    figures.median_key_bytes = Median(bytes);
    figures.key_cpu_us = Median(cpu);
    figures.echo_cpu_us = Median(echo_cpu);
    DrainUntilQuiet(child, SettleMs);
    figures.hwm_mb = double(StatusField(child.pid, "VmHWM:")) / 1024;
    figures.esc_ms = TimeEsc(child);
    EndChild(child);
    figures.max_rss_mb = double(child.max_rss_kb) / 1024;
    figures.run_cpu_ms = child.cpu_ms;
    figures.exit_status = WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1;
    return figures;
}

// hdrvue's waits beyond the prompt, each measured for IdleSeconds: a left button pressed on
// a name and held (the wait for its release before the report), the same once a flood of keys
// has filled the key buffer, and the result box after the release. Negative where the program
// did not get there.
struct Waits {
    Idle button_held {-1, -1, -1}, key_flood {-1, -1, -1}, result_box {-1, -1, -1};
};

static void Send(Child& child, const std::string& bytes) {
    if (write(child.master, bytes.data(), bytes.size()) != ssize_t(bytes.size())) perror("termbench: write");
}

static bool Showing(const char* text) { return ScreenText().find(text) != std::string::npos; }

// A folder of its own with one picture, so that the report hdrvue writes lands nowhere else.
static std::string FolderWithPicture() {
    char pattern[] = "/tmp/termbench_XXXXXX";
    if (!mkdtemp(pattern)) return "";
    std::error_code error;
    std::filesystem::copy_file(SamplesDir + "/VGA256.PCX", std::string(pattern) + "/VGA256.PCX", error);
    return error ? "" : pattern;
}

static Waits MeasureWaits() {
    Waits waits;
    std::string folder = FolderWithPicture();
    if (folder.empty()) return waits;
    Child child = Spawn({HdrvuePath}, folder);
    if (WaitForFrame(child).complete) {
        for (char key : std::string("VGA256")) TypeKey(child, key);
        Send(child, "\x1b[<0;40;12M");
        DrainUntilQuiet(child, SettleMs);
        if (Showing("Press any key when done")) {
            waits.button_held = MeasureIdle(child);
            for (int key = 0; key < FloodKeys; ++key) {
                Send(child, std::string(1, char('a' + key)));
                DrainUntilQuiet(child, KeyQuietMs);
            }
            waits.key_flood = MeasureIdle(child);
        }
        Send(child, "\x1b[<0;40;12m");
        DrainUntilQuiet(child, SettleMs);
        if (Showing("Likely graphics mode")) waits.result_box = MeasureIdle(child);
        Send(child, "\x1b");
    }
    EndChild(child);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return waits;
}

// Every run's figures for each program, and the pty's echo measured just before each.
struct Series {
    std::vector<Figures> hdrvue, dialog, floor;
    std::vector<double> echo_before_hdrvue, echo_before_dialog, echo_before_floor;
    std::vector<Waits> waits;
};

static bool DialogFound() { return system("command -v dialog >/dev/null 2>&1") == 0; }

// The median over the runs where the program ran of one figure.
template <typename Pick>
static double MedianOf(const std::vector<Figures>& runs, Pick pick) {
    std::vector<double> values;
    for (const Figures& figures : runs)
        if (figures.ran && pick(figures) >= 0) values.push_back(pick(figures));
    return Median(values);
}

static std::string Shown(double value, int decimals) {
    if (value < 0) return "n/a";
    char text[32];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

static void PrintRow(const char* what, const std::string& hdrvue, const std::string& dialog,
                     const std::string& floor, const char* target = "",
                     std::optional<bool> met = std::nullopt) {
    const char* verdict = !met ? "" : *met ? "met" : "MISSED";
    printf("%-44s %10s %10s %10s   %-22s %s\n", what, hdrvue.c_str(), dialog.c_str(), floor.c_str(), target,
           verdict);
}

static std::optional<bool> Met(double value, double limit) {
    if (value < 0 || limit < 0) return std::nullopt;
    return value <= limit + 1e-9;
}

static double Ratio(double a, double b) { return a < 0 || b <= 0 ? -1 : a / b; }

static double MedianEchoRatio(const std::vector<Figures>& runs, const std::vector<double>& echoes) {
    std::vector<double> ratios;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].ran && runs[i].latency_us >= 0 && echoes[i] > 0) ratios.push_back(runs[i].latency_us / echoes[i]);
    return Median(ratios);
}

// hdrvue's CPU in one of its other waits, over the runs.
template <typename Pick>
static void PrintWait(const char* what, const std::vector<Waits>& runs, Pick pick) {
    std::vector<double> ticks, exact;
    for (const Waits& waits : runs) {
        const Idle& idle = pick(waits);
        if (idle.tick_percent >= 0) ticks.push_back(idle.tick_percent);
        if (idle.exact_percent >= 0) exact.push_back(idle.exact_percent);
    }
    double cpu = Median(ticks);
    PrintRow(what, Shown(cpu, 2), "", "", "<= 0.1", Met(cpu, 0.1));
    PrintRow("  the same, from the scheduler's ns count", Shown(Median(exact), 3), "", "");
}

static void PrintFigures(const Series& series) {
    const std::vector<Figures>&h = series.hdrvue, &d = series.dialog, &f = series.floor;
    auto each = [&](const char* what, auto pick, int decimals, const char* target = "",
                    std::optional<bool> met = std::nullopt) {
        PrintRow(what, Shown(MedianOf(h, pick), decimals), Shown(MedianOf(d, pick), decimals),
                 Shown(MedianOf(f, pick), decimals), target, met);
    };
    printf("%-44s %10s %10s %10s   %-22s\n", "", "hdrvue", "dialog", "floor", "target for hdrvue");
    double cpu = MedianOf(h, [](const Figures& f) { return f.idle.tick_percent; });
    char title[64];
    snprintf(title, sizeof title, "CPU while the prompt waits %d s (%% of a core)", IdleSeconds);
    each(title, [](const Figures& f) { return f.idle.tick_percent; }, 2, "<= 0.1", Met(cpu, 0.1));
    each("  the same, from the scheduler's ns count", [](const Figures& f) { return f.idle.exact_percent; }, 3);
    each("  context switches per second", [](const Figures& f) { return f.idle.wakeups_per_second; }, 1);

    auto run_cpu = [](const Figures& f) { return f.run_cpu_ms; };
    double run_h = MedianOf(h, run_cpu), run_d = MedianOf(d, run_cpu);
    each("CPU over the whole run (ms)", run_cpu, 1, "<= dialog", Met(run_h, run_d));

    double key = MedianOf(h, [](const Figures& f) { return f.first_key_bytes; });
    each("Bytes sent for one typed character", [](const Figures& f) { return f.first_key_bytes; }, 0, "1",
         Met(key, 1));
    each("  median over the timed characters", [](const Figures& f) { return f.median_key_bytes; }, 0);

    double frame = MedianOf(h, [](const Figures& f) { return double(f.frame.bytes); });
    each("Bytes until the first complete frame", [](const Figures& f) { return double(f.frame.bytes); }, 0,
         "<= 1200", Met(frame, 1200));

    each("Key-to-echo latency, median (us)", [](const Figures& f) { return f.latency_us; }, 1);
    PrintRow("  the pty's own echo, same run (us)", Shown(Median(series.echo_before_hdrvue), 1),
             Shown(Median(series.echo_before_dialog), 1), Shown(Median(series.echo_before_floor), 1));
    double echo_ratio = MedianEchoRatio(h, series.echo_before_hdrvue);
    PrintRow("  latency / the pty's echo", Shown(echo_ratio, 2),
             Shown(MedianEchoRatio(d, series.echo_before_dialog), 2),
             Shown(MedianEchoRatio(f, series.echo_before_floor), 2), "<= 1.3", Met(echo_ratio, 1.3));
    each("  the program's CPU time by the echo (us)", [](const Figures& f) { return f.echo_cpu_us; }, 1);
    each("  the program's CPU time per key (us)", [](const Figures& f) { return f.key_cpu_us; }, 1);

    double esc = MedianOf(h, [](const Figures& f) { return f.esc_ms; });
    each("A lone Esc to its effect (ms)", [](const Figures& f) { return f.esc_ms; }, 1, "<= 30", Met(esc, 30));

    double start_h = MedianOf(h, [](const Figures& f) { return f.frame.ms; });
    double start_d = MedianOf(d, [](const Figures& f) { return f.frame.ms; });
    double start_f = MedianOf(f, [](const Figures& f) { return f.frame.ms; });
    each("Start to the first complete frame (ms)", [](const Figures& f) { return f.frame.ms; }, 2);
    PrintRow("  hdrvue / dialog", Shown(Ratio(start_h, start_d), 2), "", "", "<= 0.6",
             Met(Ratio(start_h, start_d), 0.6));
    PrintRow("  hdrvue / floor", Shown(Ratio(start_h, start_f), 2), "", "", "<= 1.3",
             Met(Ratio(start_h, start_f), 1.3));

    double hwm_h = MedianOf(h, [](const Figures& f) { return f.hwm_mb; });
    double hwm_d = MedianOf(d, [](const Figures& f) { return f.hwm_mb; });
    each("Peak resident memory, VmHWM (MB)", [](const Figures& f) { return f.hwm_mb; }, 2);
    each("  wait4's ru_maxrss (MB)", [](const Figures& f) { return f.max_rss_mb; }, 2);
    PrintRow("  hdrvue / dialog", Shown(Ratio(hwm_h, hwm_d), 2), "", "", "<= 0.5", Met(Ratio(hwm_h, hwm_d), 0.5));

    each("Exit status after Esc", [](const Figures& f) { return double(f.exit_status); }, 0);

    snprintf(title, sizeof title, "CPU while a button is held %d s (%%)", IdleSeconds);
    PrintWait(title, series.waits, [](const Waits& w) -> const Idle& { return w.button_held; });
    PrintWait("  the same, the key buffer full", series.waits, [](const Waits& w) -> const Idle& { return w.key_flood; });
    PrintWait("  the result box after the release", series.waits,
              [](const Waits& w) -> const Idle& { return w.result_box; });
    bool blue = std::all_of(h.begin(), h.end(), [](const Figures& f) { return !f.ran || f.frame.blue; });
    if (!blue) printf("note: hdrvue's settled frame was not blue in every corner\n");
}

static std::string AbsolutePath(const char* path) {
    char* absolute = realpath(path, nullptr);
    if (!absolute) {
        fprintf(stderr, "termbench: no program at %s\n", path);
        exit(2);
    }
    std::string found = absolute;
    free(absolute);
    return found;
}

static void ReadArguments(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: termbench HDRVUE FLOOR SAMPLES [--runs N] [--idle SECONDS] [--keys N]\n");
        exit(2);
    }
    HdrvuePath = AbsolutePath(argv[1]);
    FloorPath = AbsolutePath(argv[2]);
    SamplesDir = argv[3];
    for (int i = 4; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        int value = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--runs") Runs = value;
        else if (option == "--idle") IdleSeconds = value;
        else if (option == "--keys") TimedKeys = value;
    }
}

int main(int argc, char** argv) {
    ReadArguments(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    bool dialog = DialogFound();
    if (!dialog) fprintf(stderr, "termbench: dialog is not installed; its column stays empty\n");
    printf("termbench: %d runs, 80x25 pty, TERM=xterm-256color, LC_ALL=C.UTF-8, %d timed keys a run\n",
           Runs, TimedKeys);
    fflush(stdout);
    Series series;
    for (int run = 1; run <= Runs; ++run) {
        fprintf(stderr, "run %d of %d...\n", run, Runs);
        series.echo_before_floor.push_back(MeasureEcho());
        series.floor.push_back(MeasureProgram({FloorPath}, ""));
        series.echo_before_hdrvue.push_back(MeasureEcho());
        series.hdrvue.push_back(MeasureProgram({HdrvuePath}, SamplesDir));
        series.echo_before_dialog.push_back(dialog ? MeasureEcho() : -1);
        series.dialog.push_back(dialog ? MeasureProgram({"dialog", "--inputbox", PromptText, "8", "40"}, "")
                                       : Figures {});
        series.waits.push_back(MeasureWaits());
    }
    PrintFigures(series);
}
