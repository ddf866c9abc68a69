#pragma once

#include <functional>

// "Now" in seconds, on a clock that never jumps and keeps counting through suspend.
// Code that needs the current moment takes a Clock, so tests can hand it a fake one.
using Clock = std::function<double()>;

double bootTimeNow();
