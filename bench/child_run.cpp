/*
 * Runs a program by fork and exec and folds its cost into a ChildFigures that the caller passes
 * again for each run. Both entry points build the argument array and start the clock before
 * forking, then hand the child to WaitForChild, which reaps it and merges the figures. One gives
 * the child files, the other a pseudo-terminal that the parent must drain until the program ends.
 */
#include "child_run.h"
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>

// The pointers borrow the strings' own storage, so words must outlive the array; the closing null
// is what execvp stops at.
static std::vector<char*> Arguments(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// The child's end: its time since start, its peak memory and its exit status, kept in figures.
static void WaitForChild(pid_t child, std::chrono::steady_clock::time_point start, ChildFigures& figures) {
    int status = 0;
    rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        figures.exit_status = -1;
        return;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.seconds = std::min(figures.seconds, seconds);
    auto in_seconds = [](timeval time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    figures.processor_seconds = std::min(figures.processor_seconds, in_seconds(usage.ru_utime) + in_seconds(usage.ru_stime));
    figures.max_rss_kb = std::max(figures.max_rss_kb, long(usage.ru_maxrss));
    // A child killed by SIGKILL (9) gives 137, as a shell reports it.
    int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    figures.exit_status = std::max(figures.exit_status, exit_status);
}

void RunChild(const std::vector<std::string>& words, const std::string& folder, const std::string& output,
              ChildFigures& figures) {
    std::vector<char*> argv = Arguments(words);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        // Opened before the chdir, so a relative output path is resolved in the caller's folder,
        // not in the child's.
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_RDWR);
        if ((!folder.empty() && chdir(folder.c_str()) != 0) || out < 0 || null < 0) _exit(126);
        dup2(null, 0);
        dup2(out, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    WaitForChild(child, start, figures);
}

void RunChildInTerminal(const std::vector<std::string>& words, const std::string& answer, ChildFigures& figures) {
    std::vector<char*> argv = Arguments(words);
    int terminal = -1;
    winsize size {24, 80, 640, 384};
    auto start = std::chrono::steady_clock::now();
    pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    std::string tail;  // the output's last bytes, where a query may be cut between two reads
    for (pollfd ready {terminal, POLLIN, 0}; child > 0 && poll(&ready, 1, 10000) > 0;) {
        char bytes[1 << 16];
        ssize_t got = read(terminal, bytes, sizeof bytes);
        if (got <= 0) break;  // EIO: the program has ended and closed its side
        tail.append(bytes, size_t(got));
        if (tail.find("\x1b[c") != std::string::npos) {
            (void)!write(terminal, answer.data(), answer.size());
            tail.clear();
        }
        // The query is three bytes, so keeping two lets "\x1b[" match once "c" arrives, yet can't
        // match one query twice.
        tail.erase(0, tail.size() > 2 ? tail.size() - 2 : 0);
    }
    WaitForChild(child, start, figures);
    // Closed only after the wait: closing this side hangs up the terminal, which could end a
    // running child by SIGHUP.
    if (terminal >= 0) close(terminal);
}
