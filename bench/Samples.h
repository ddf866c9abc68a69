#pragma once

// What the benchmarks here make of their samples.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace Samples {

// The value below which a share `p` (0 to 1) of the samples lie; -1 without samples.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// The middle sample (the upper one of an even count); -1 without samples.
inline double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from one moment to a later one.
inline double msBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A figure as a table shows it: `pattern` is printf's, for one double.
inline std::string format(const char* pattern, double value) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace Samples
