#pragma once

// What the benchmarks here make of their samples.

#include <algorithm>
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

} // namespace Samples
