/*
 * Runs the program once through RunWithoutTerminal and gathers its exit code and both output texts
 * into an Outcome.
 */
#include "support/command_line_run.h"
#include <sys/wait.h>
#include <cstdio>
#include "support/scratch.h"

void CommandLineRun::TearDown() {
    // The two files lie beside the folder, not in it, so they are removed by name.
    std::remove((Folder + ".out").c_str());
    std::remove((Folder + ".err").c_str());
    SessionTest::TearDown();
}

Outcome CommandLineRun::Run(const std::vector<std::string>& arguments, const std::string& device, std::string_view input) {
    std::string output = device.empty() ? Folder + ".out" : device;
    int status = RunWithoutTerminal(Folder, arguments, input, output, Folder + ".err");
    // A negative status is no wait status, so it is ruled out before the macros look at it.
    return {status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, device.empty() ? FileBytes(output) : "",
            FileBytes(Folder + ".err")};
}

std::string WithCrLf(const std::string& lines) {
    std::string file;
    // A CR already present is kept, so CR LF would become CR CR LF.
    for (char byte : lines) file += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    return file;
}
