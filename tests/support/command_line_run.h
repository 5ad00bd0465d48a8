// The command line as a script meets it: the built hdrvue run with arguments in a fresh folder
// of its own, no terminal anywhere, standard output and standard error caught apart in files
// beside the folder, then read back with the exit code.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include "support/pty_session.h"

struct Outcome {
    int exit_code;  // -1 when the program did not exit by itself
    std::string out, err;
};

class CommandLineRun : public SessionTest {
protected:
    void TearDown() override;

    // Runs hdrvue with the arguments in the folder, standard input holding input; standard output
    // into the device when one is given instead, and then not read back.
    Outcome Run(const std::vector<std::string>& arguments, const std::string& device = "", std::string_view input = "");
};

// What a command prints on standard output, run by the shell in the folder: a parser of another
// program's (jq, Python's csv) reads hdrvue's output through a real pipe.
std::string ShellOutput(const std::string& folder, const std::string& command);

// A report file holds the lines printed with CR LF.
std::string WithCrLf(const std::string& lines);
