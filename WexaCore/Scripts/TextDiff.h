#pragma once

#include <QString>

// A line diff of two texts for people and for the agent: the lines of both in order, each
// marked " " (kept), "-" (removed) or "+" (added), then a summary line of the counts.
namespace TextDiff {

// Past this many lines on either side, only the two line counts are given.
inline constexpr qsizetype lineCap = 1200;

// Equal texts give the empty text. Never fails.
QString unified(const QString &oldText, const QString &newText);

} // namespace TextDiff
