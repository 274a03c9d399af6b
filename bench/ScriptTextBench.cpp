// Times the script text tools the editor runs on every change (local checks, syntax spans, fold
// regions; the formatter runs on save) on a generated script of 20 KiB and one of 2 MiB, and
// prints the cost per byte of each and the ratio large over small. A linear tool keeps the
// ratio near 1; the program fails when a ratio exceeds 1.5.
// Usage: bench_scripttext

#include "WexaCore/Scripts/ScadCheck.h"
#include "WexaCore/Scripts/ScadFolds.h"
#include "WexaCore/Scripts/ScadFormat.h"
#include "WexaCore/Scripts/ScadSyntax.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr qsizetype smallSize = 20 * 1024;
constexpr qsizetype largeSize = 2 * 1024 * 1024;
constexpr double allowedRatio = 1.5;

// One part of a real-looking script; the number makes names, values and labels differ.
QString block(int n)
{
    const QString k = QString::number(n);
    return QStringLiteral("/* [Part ") + k
        + QStringLiteral("] */\n"
                         "width_")
        + k + QStringLiteral(" = ") + k
        + QStringLiteral(".5; // [1:0.5:200]\n"
                         "style_")
        + k
        + QStringLiteral(" = \"round\"; // [round, square]\n"
                         "holes_")
        + k
        + QStringLiteral(" = [ 6,\n    12, 18 ];\n\n"
                         "// The part, with its holes { not a block }\n"
                         "module part_")
        + k
        + QStringLiteral("(w, d = 2e-1) {\n"
                         "    label = \"part ")
        + k
        + QStringLiteral(" {\\\"quoted\\\"} [x]\";\n"
                         "    echo(label, w);\n"
                         "    difference() {\n"
                         "        cube([w, w / 2, 3]);\n"
                         "        for (i = [0 : len(holes_")
        + k
        + QStringLiteral(") - 1]) {\n"
                         "            if (style_")
        + k
        + QStringLiteral(" == \"round\")\n"
                         "            {\n"
                         "                translate([holes_")
        + k
        + QStringLiteral("[i], 5, -1]) cylinder(d = 3, h = 5, $fn = 24);\n"
                         "            } else {\n"
                         "                /* square hole, { kept }\n"
                         "                   as a cube */\n"
                         "                translate([holes_")
        + k
        + QStringLiteral("[i], 5, -1]) cube(3);\n"
                         "            }\n"
                         "        }\n"
                         "    }\n"
                         "}\n"
                         "part_")
        + k + QStringLiteral("(width_") + k + QStringLiteral(");\n\n");
}

QString script(qsizetype size)
{
    QString text;
    text.reserve(size + 2048);
    for (int n = 0; text.size() < size; ++n)
        text += block(n);
    text.truncate(size);
    return text;
}

// Best time of one run, in nanoseconds: each round repeats the work until it has taken at
// least 50 ms, so small inputs are timed as precisely as large ones.
double bestNanoseconds(const std::function<void()> &work)
{
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        int runs = 0;
        const auto start = Clock::now();
        std::chrono::duration<double, std::nano> took {};
        do {
            work();
            ++runs;
            took = Clock::now() - start;
        } while (took.count() < 50e6);
        best = std::min(best, took.count() / runs);
    }
    return best;
}

struct Tool
{
    const char *name;
    std::function<qsizetype(const QString &)> run;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString small = script(smallSize);
    const QString large = script(largeSize);

    const Tool tools[] = {
        {"local checks", [](const QString &t) { return ScadCheck::local(t).size(); }},
        {"syntax spans", [](const QString &t) { return ScadSyntax::spans(t).size(); }},
        {"fold regions", [](const QString &t) { return ScadFolds::regions(t).size(); }},
        {"checks + spans + folds",
            [](const QString &t) {
                return ScadCheck::local(t).size() + ScadSyntax::spans(t).size()
                    + ScadFolds::regions(t).size();
            }},
        {"formatter", [](const QString &t) { return ScadFormat::format(t).size(); }},
    };

    std::printf("script sizes: %lld and %lld bytes (ASCII, one UTF-16 unit a byte)\n",
        static_cast<long long>(small.size()), static_cast<long long>(large.size()));
    std::printf("%-24s %16s %16s %8s\n", "", "ns/byte 20 KiB", "ns/byte 2 MiB", "ratio");
    bool linear = true;
    volatile qsizetype sink = 0;
    for (const Tool &tool : tools) {
        const double smallCost
            = bestNanoseconds([&] { sink = sink + tool.run(small); }) / double(small.size());
        const double largeCost
            = bestNanoseconds([&] { sink = sink + tool.run(large); }) / double(large.size());
        const double ratio = largeCost / smallCost;
        linear = linear && ratio <= allowedRatio;
        std::printf("%-24s %16.3f %16.3f %8.2f%s\n", tool.name, smallCost, largeCost, ratio,
            ratio <= allowedRatio ? "" : "  (over 1.5)");
    }
    std::printf(linear ? "every ratio is at most 1.5\n" : "a ratio is over 1.5\n");
    return linear ? 0 : 1;
}
