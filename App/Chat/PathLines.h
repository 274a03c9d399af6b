#pragma once

#include <QString>

class QFontMetrics;

// A long path in a fixed number of lines: broken where a line is full and, when it needs more
// lines, shortened in its middle, so its start and its last folder both stay in sight.
namespace PathLines {

// The path as lines joined by "\n", each at most `width` pixels wide in the font; at most
// `lines` of them, the last one starting with "…" when the middle was left out.
QString fit(const QString &path, const QFontMetrics &metrics, int width, int lines);

} // namespace PathLines
