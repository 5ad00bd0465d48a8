// For death tests of the machine's ways out: in the child process, the messages that go to
// standard output go to standard error instead, where the death test reads them.
#pragma once
#include <unistd.h>

inline void MessagesToStandardError() { dup2(2, 1); }
