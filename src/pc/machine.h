// The machine as a whole: start-up of the emulated PC in the order its run-time follows, and
// the reset that puts every device back to that state between tests. The host is not the
// machine's: the program's main starts it first, as the machine's start reads what it reports,
// and a test that runs a host resets that host on its own.
#pragma once

void ResetMachine();  // memory cleared, vectors and handlers, heap, keyboard, mouse, console
// The program's start, after its host's: the devices (the mouse driver when the host reports a
// mouse), then the console.
void StartMachine();
