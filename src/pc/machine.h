// The machine as a whole: start-up of the emulated PC in the order its run-time follows, and
// the reset that puts every device back to that state between tests. Its host is started and
// reset on its own, by the program's main and by the tests.
#pragma once

void ResetMachine();  // memory cleared, vectors and handlers, heap, keyboard, mouse, console
void StartMachine();  // the program's start: the devices, then the console
