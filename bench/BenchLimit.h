#pragma once

// A benchmark's figure held against the limit it must keep, printed with its spread and "met"
// or "missed", so a run says at once whether a promised figure still holds.

#include "BenchTiming.h"

#include <cstdio>

namespace BenchLimit {

inline const char *verdict(bool met)
{
    return met ? "met" : "missed";
}

// Ours must take at most 1/times of the peer's time; judged on the medians, since a shared
// machine slows single rounds. Returns whether the limit is met.
inline bool faster(const char *what, const BenchTiming::Figure &ours,
    const BenchTiming::Figure &peer, double times)
{
    const double ratio = peer.median / ours.median;
    std::printf("%-34s ours min/median/max %.1f/%.1f/%.1f ms, peer %.1f/%.1f/%.1f ms: %.2fx "
                "faster; limit at least %.1fx faster: %s\n",
        what, ours.fastest, ours.median, ours.slowest, peer.fastest, peer.median, peer.slowest,
        ratio, times, verdict(ratio >= times));
    return ratio >= times;
}

// Ours must be at most `times` the reference size; judged on the largest round, since a size
// does not depend on the machine's load.
inline void atMost(
    const char *what, const BenchTiming::Figure &ours, double reference, double times)
{
    const double ratio = ours.median / reference;
    const double worst = ours.slowest / reference;
    std::printf("%-34s min/median/max %.1f/%.1f/%.1f MB, %.2f/%.2f/%.2f of %.1f MB; limit at "
                "most %.2f: %s\n",
        what, ours.fastest, ours.median, ours.slowest, ours.fastest / reference, ratio, worst,
        reference, times, verdict(worst <= times));
}

} // namespace BenchLimit
