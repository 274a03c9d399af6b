#pragma once

// What the benchmark programs share: timing a piece of work over several rounds, printing our
// figure beside a peer's, and giving up when a peer fails, since a ratio against work that was
// not done means nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace BenchTiming {

// The rounds of one figure: the median is the figure; the fastest and slowest round show how
// much a machine shared with other work spreads it.
struct Figure
{
    double median = 0;
    double fastest = 0;
    double slowest = 0;
};

// The figure of rounds measured elsewhere, for instance interleaved with a peer's so that both
// see the same spells of a busy machine; at least one round.
inline Figure figureOf(std::vector<double> rounds)
{
    std::sort(rounds.begin(), rounds.end());
    return {rounds[rounds.size() / 2], rounds.front(), rounds.back()};
}

// How long one run of the work takes, in milliseconds.
inline double time(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// In milliseconds.
inline Figure measure(int rounds, const std::function<void()> &work)
{
    std::vector<double> took;
    for (int round = 0; round < rounds; ++round)
        took.push_back(time(work));
    return figureOf(std::move(took));
}

// The figures of several pieces of work timed in turn, each once a round, so that ours and its
// peers see the same spells of a busy machine; in the order of the work given.
inline std::vector<Figure> interleave(int rounds, const std::vector<std::function<void()>> &works)
{
    std::vector<std::vector<double>> took(works.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < works.size(); ++i)
            took[i].push_back(time(works[i]));
    }
    std::vector<Figure> figures;
    for (std::vector<double> &one : took)
        figures.push_back(figureOf(std::move(one)));
    return figures;
}

// One line: what is measured, our figure, the peer's, and the ratio of the medians, ours over
// the peer's.
inline void printPair(const char *what, const char *ours, const Figure &a, const char *peer,
    const Figure &b, const char *unit = "ms")
{
    std::printf("%-34s %-22s %9.1f %s (%.1f to %.1f)   %-28s %9.1f %s (%.1f to %.1f)   ratio "
                "%.2f\n",
        what, ours, a.median, unit, a.fastest, a.slowest, peer, b.median, unit, b.fastest,
        b.slowest, a.median / b.median);
}

// Ends the program, saying why: a peer's call failed, or an output did not read back as
// expected.
[[noreturn]] inline void fail(const std::string &why)
{
    std::fprintf(stderr, "%s. No ratio is printed.\n", why.c_str());
    std::exit(1);
}

inline void require(bool ok, const std::string &why)
{
    if (!ok)
        fail(why);
}

} // namespace BenchTiming
