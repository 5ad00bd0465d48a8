/*
 * Takes moments from the monotonic clock and measures the time elapsed since one.
 */
#include "terminal/clock.h"

timespec MomentNow() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

int MillisecondsSince(const timespec& then) {
    timespec now = MomentNow();
    constexpr long long NanosecondsPerSecond = 1000000000, NanosecondsPerMillisecond = 1000000;
    // The tv_nsec difference may be negative: from 1.9 s to 2.1 s, 1000 ms - 800 ms leaves 200 ms.
    long long nanoseconds = (now.tv_sec - then.tv_sec) * NanosecondsPerSecond + (now.tv_nsec - then.tv_nsec);
    return int(nanoseconds / NanosecondsPerMillisecond);
}
