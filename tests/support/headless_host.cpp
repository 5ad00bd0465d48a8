// The headless host of the in-process tests: what pc/host.h asks of a host, with no screen and
// no input of its own. A test hands the PC its keys and mouse events itself, before the reads
// that take them; a read that finds none gets Esc, as the input has ended.
#include "pc/host.h"

bool ScreenShown;           // machine messages go to standard output
bool MouseReported = true;  // the machine's start installs the mouse driver, for the tests of its users

void StartHost() {}
bool HostTurn(bool) { return false; }  // nothing comes in: a test's keys are in already
void GiveBackHost() {}
