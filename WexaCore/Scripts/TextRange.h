#pragma once

#include <QDebug>
#include <QtGlobal>

// A stretch of a text in UTF-16 offsets, as the editor's text ranges are: where it starts and
// how many units it covers.
struct TextRange
{
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }

    bool operator==(const TextRange &) const = default;
};

inline QDebug operator<<(QDebug debug, const TextRange &range)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << '{' << range.location << ", " << range.length << '}';
    return debug;
}
