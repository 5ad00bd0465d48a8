/*
 * Runs the program without a terminal and gathers its exit code and output, and has helpers for
 * shell commands and line ends.
 */
#include "support/command_line_run.h"
#include <sys/wait.h>
#include <cstdio>
#include "support/scratch.h"

void CommandLineRun::TearDown() {
    // Both files lie beside the folder, so removing the folder would not take them along.
    std::remove((Folder + ".out").c_str());
    std::remove((Folder + ".err").c_str());
    SessionTest::TearDown();
}

Outcome CommandLineRun::Run(const std::vector<std::string>& arguments, const std::string& device, std::string_view input) {
    std::string output = device.empty() ? Folder + ".out" : device;
    int status = RunWithoutTerminal(Folder, arguments, input, output, Folder + ".err");
    // A failed start or a timeout comes back negative, and a death by signal is no WIFEXITED
    // status; both give -1.
    return {status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, device.empty() ? FileBytes(output) : "",
            FileBytes(Folder + ".err")};
}

std::string ShellOutput(const std::string& folder, const std::string& command) {
    std::string line = "cd '" + folder + "' && " + command;
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    pclose(pipe);
    return out;
}

std::string WithCrLf(const std::string& lines) {
    std::string file;
    for (char byte : lines) file += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    return file;
}
