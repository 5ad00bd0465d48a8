// The signals whose default action ends the process: one list for whatever must tidy up before
// the process ends by one (the file services remove a file not yet whole, a host gives its
// terminal back), each catching them in its own way. Those that may come from the instruction
// that faulted are told apart: the process cannot go on past one, so its handler must end it.
#pragma once

bool EndsTheProcess(int signal_number);  // its default action ends the process (a crash's too)
bool IsCrashSignal(int signal_number);   // one of those that a faulting instruction raises
