// Other programs run by the tests as they would be from a shell (an independent reader whose
// output a test compares with ours, or one of the project's own tools).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs a program, found on the PATH, with its output and errors going to the files named; its
// exit status, or -1 when it could not be started or did not exit.
int RunProgram(const std::vector<std::string>& arguments, const std::string& output,
               const std::string& errors);
bool OnPath(const std::string& program);  // an executable of that name is on the PATH

