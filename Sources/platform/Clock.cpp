#include "Clock.h"

#include <ctime>

double bootTimeNow() {
    timespec now{};
    // CLOCK_BOOTTIME, unlike CLOCK_MONOTONIC, goes on through suspend, so a lock that
    // outlives a sleep of the machine still ends on time.
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
