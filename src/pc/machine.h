// The machine as a whole: start-up of the emulated PC in the order its run-time follows, and
// the reset that puts every device back to that state between tests.
#pragma once

void ResetMachine();  // memory cleared, vectors and handlers, heap, keyboard, mouse, console; no host
void StartMachine();  // the program's start: the devices, the terminal host, then the console
