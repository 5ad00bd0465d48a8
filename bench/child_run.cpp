/*
 * Forks, redirects and execs one command, then reaps it and folds its measurements into the
 * caller's figures, which carry the minimum and maxima from one call to the next.
 */
#include "child_run.h"
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>

void RunChild(const std::vector<std::string>& words, const std::string& folder, const std::string& output,
              ChildFigures& figures) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        // Opened before chdir, so a relative output path is resolved against the caller's folder.
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_RDWR);
        if ((!folder.empty() && chdir(folder.c_str()) != 0) || out < 0 || null < 0) _exit(126);
        dup2(null, 0);
        dup2(out, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit keeps the child from flushing stdio buffers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    // wait4 gives the usage of this child alone, not a maximum over earlier ones.
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        figures.exit_status = -1;
        return;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.seconds = std::min(figures.seconds, seconds);
    figures.max_rss_kb = std::max(figures.max_rss_kb, long(usage.ru_maxrss));
    // A child killed by SIGKILL (9) gives 137.
    int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    figures.exit_status = std::max(figures.exit_status, exit_status);
}
