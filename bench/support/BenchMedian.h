#pragma once

#include <algorithm>
#include <cstddef>

// The figure the benchmarks quote of several timed runs: on a shared machine the mean follows its
// slowest runs, the median does not.
template <typename Values>
double benchMedian(Values values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = static_cast<std::size_t>(values.size()) / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}
