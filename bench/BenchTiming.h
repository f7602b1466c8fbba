#pragma once
// Timing the benchmarks share: the clock, seconds of a span, and the best
// time of repeated calls.
#include <algorithm>
#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Seconds per call of fn, the best of `rounds` rounds of `calls` calls each:
// the best round is the one that other programs on the machine disturbed
// least.
template <typename Fn>
double BestOf(int rounds, int calls, Fn fn) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i) fn();
        best = std::min(best, Seconds(Clock::now() - start) / calls);
    }
    return best;
}

}  // namespace bench
