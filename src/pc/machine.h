// The machine as a whole: start-up of the emulated PC in the order its run-time follows, and
// the reset that puts every device back to that state between tests. Its host is started and
// started first and reset on its own, by the program's main and by the tests.
#pragma once

void ResetMachine();  // memory cleared, vectors and handlers, heap, keyboard, mouse, console
// The program's start, after its host's: the devices (the mouse driver when the host reports a
// mouse), then the console.
void StartMachine();
