// Time for the terminal's waits (the Esc delay, the wait for a terminal's answers), on the clock
// that no change of the date moves.
#pragma once
#include <ctime>

timespec MomentNow();
// Whole milliseconds since then, rounded down: rounding the two parts apart would count a wait
// across a second's boundary up to a millisecond long, and end it early.
int MillisecondsSince(const timespec& then);
