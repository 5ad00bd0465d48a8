// showbench: a 640x480 picture shown in an 80x24 terminal of 8x16-pixel cells by hdrvue's show
// (hdrvue -n --show, answered as kitty, as a sixel terminal of 256 registers, as a terminal of half
// blocks in 24-bit and in 256 colours) beside img2sixel and chafa for the same picture, protocol
// and size: bytes written to the terminal (the queries' left out) and time, wall and CPU. Each
// command runs in a pseudo-terminal of its own whose other side reads as fast as it can. Two
// pictures: one of 256 colours, as a VGA picture has, and one of 24-bit colour. It prints
// figures and asserts nothing.
//
//   showbench HDRVUE FOLDER [--runs N]
//
// FOLDER holds picture256.pcx and .png, picture24.pcx and .png (tools/showbench makes them). The
// report's lines come before the queries, so the bytes counted are the picture's alone.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

static std::string ProgramPath, Folder;  // the run's choices, from the command line
static int Runs = 5;

// What the terminal answers to show's queries, by the protocol it stands for.
static const char KittyAnswer[] = "\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
static const char SixelAnswer[] = "\x1b[?1;0;256S\x1b[?63;1;2;4c";  // the second query's answer comes first: harmless
static const char PlainAnswer[] = "\x1b[?64;1;2;6;22c";

// One command's figures: the best of the runs.
struct Figures {
    size_t bytes = 0;         // written after the last query
    double wall_ms = 1e9;     // start to end, the terminal read as it comes
    double cpu_ms = 1e9;      // user and system time of the command
};

// Runs arguments in a fresh 80x24 pseudo-terminal with colour_term as COLORTERM ("" for none),
// answering every device attributes query with answer (none when null).
static Figures RunOnce(const std::vector<std::string>& arguments, const char* answer, const char* colour_term) {
    Figures figures;
    int master = -1;
    winsize size {24, 80, 640, 384};
    auto started = std::chrono::steady_clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (*colour_term != '\0') setenv("COLORTERM", colour_term, 1);
        else unsetenv("COLORTERM");
        setenv("TERM", "xterm-256color", 1);
        std::vector<char*> pointers;
        for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
        pointers.push_back(nullptr);
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    std::string output;
    size_t answered = 0;  // the output up to here has had its queries answered
    for (;;) {
        pollfd ready {master, POLLIN, 0};
        if (poll(&ready, 1, 1000) <= 0) break;
        char bytes[1 << 16];
        ssize_t got = read(master, bytes, sizeof bytes);
        if (got <= 0) break;  // EIO: the command has ended and closed its side
        output.append(bytes, size_t(got));
        size_t query;
        while (answer != nullptr && (query = output.find("\x1b[c", answered)) != std::string::npos) {
            (void)!write(master, answer, std::strlen(answer));
            answered = query + 3;
        }
    }
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    figures.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    figures.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    size_t last_query = output.rfind("\x1b[c");
    figures.bytes = output.size() - (last_query == std::string::npos ? 0 : last_query + 3);
    close(master);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "showbench: %s failed\n", arguments[0].c_str());
    return figures;
}

static Figures Best(const std::vector<std::string>& arguments, const char* answer, const char* colour_term = "") {
    Figures best;
    for (int run = 0; run < Runs; ++run) {
        Figures figures = RunOnce(arguments, answer, colour_term);
        best.bytes = figures.bytes;
        best.wall_ms = std::min(best.wall_ms, figures.wall_ms);
        best.cpu_ms = std::min(best.cpu_ms, figures.cpu_ms);
    }
    return best;
}

static void PrintRow(const char* protocol, const char* command, Figures figures) {
    std::printf("| %-18s | %-44s | %9zu | %7.1f | %7.1f |\n", protocol, command, figures.bytes, figures.wall_ms, figures.cpu_ms);
}

// The sizes: show fits 640x480 into 80 x 22 cells (the terminal less two rows) as 59 x 22
// cells, 469 x 352 pixels for sixel, 472 x 352 for kitty. img2sixel is asked for the sixel's
// size, chafa for the same cells (stretched to them exactly: on its own it rounds to 58).
static void ComparePicture(const char* name) {
    std::string pcx = Folder + "/" + name + ".pcx", png = Folder + "/" + name + ".png";
    std::printf("\n%s (640x480), in 80x24 cells of 8x16 pixels, best of %d runs:\n\n", name, Runs);
    std::printf("| %-18s | %-44s | %9s | %7s | %7s |\n", "protocol", "command", "bytes", "wall ms", "cpu ms");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(20, '-').c_str(), std::string(46, '-').c_str(), std::string(11, '-').c_str(),
                std::string(9, '-').c_str(), std::string(9, '-').c_str());
    PrintRow("kitty", "hdrvue -n --show", Best({ProgramPath, "-n", "--show", pcx}, KittyAnswer));
    PrintRow("kitty", "chafa -f kitty", Best({"chafa", "-f", "kitty", "--stretch", "-s", "59x22", png}, nullptr));
    PrintRow("sixel", "hdrvue -n --show", Best({ProgramPath, "-n", "--show", pcx}, SixelAnswer));
    PrintRow("sixel", "img2sixel -w 469 -h 352", Best({"img2sixel", "-w", "469", "-h", "352", png}, nullptr));
    PrintRow("sixel", "chafa -f sixels", Best({"chafa", "-f", "sixels", "--stretch", "-s", "59x22", png}, nullptr));
    PrintRow("half blocks 24-bit", "hdrvue -n --show", Best({ProgramPath, "-n", "--show", pcx}, PlainAnswer, "truecolor"));
    PrintRow("half blocks 24-bit", "chafa -f symbols --symbols vhalf -c full",
             Best({"chafa", "-f", "symbols", "--symbols", "vhalf", "-c", "full", "--stretch", "-s", "59x22", png}, nullptr, "truecolor"));
    PrintRow("half blocks 256", "hdrvue -n --show", Best({ProgramPath, "-n", "--show", pcx}, PlainAnswer));
    PrintRow("half blocks 256", "chafa -f symbols --symbols vhalf -c 240",
             Best({"chafa", "-f", "symbols", "--symbols", "vhalf", "-c", "240", "--stretch", "-s", "59x22", png}, nullptr));
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: showbench HDRVUE FOLDER [--runs N]\n");
        return 2;
    }
    ProgramPath = argv[1];
    Folder = argv[2];
    for (int at = 3; at + 1 < argc; at += 2) {
        if (std::strcmp(argv[at], "--runs") == 0) Runs = std::max(1, std::atoi(argv[at + 1]));
    }
    ComparePicture("picture256");
    ComparePicture("picture24");
    return 0;
}
