// A benchmark's run of another program as a child: its wall time, peak memory and exit status,
// the best time and the worst of the rest kept over runs; with standard files, or in a terminal
// of its own.
#pragma once
#include <string>
#include <vector>

struct ChildFigures {
    double seconds = 1e9;  // the shortest wall time so far
    double processor_seconds = 1e9;  // the least user and system time so far, with the children it waited for
    long max_rss_kb = 0;   // the largest peak memory so far
    int exit_status = 0;   // the worst exit status so far: 128 and the signal for a killed one; -1 not run
};

// Runs the words (the program, found on the PATH, and its arguments) in folder ("" for this
// one), standard input and errors on /dev/null, standard output into the file output.
void RunChild(const std::vector<std::string>& words, const std::string& folder, const std::string& output,
              ChildFigures& figures);

// Runs the words as RunChild does, but in a fresh 80x24 pseudo-terminal of 8x16-pixel cells
// (standard input, output and errors), read as fast as it writes, each device attributes query
// answered with answer (a terminal's reply, as kitty or a sixel terminal gives it).
void RunChildInTerminal(const std::vector<std::string>& words, const std::string& answer, ChildFigures& figures);
