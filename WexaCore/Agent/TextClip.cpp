/*
 * Shortens a text by user-perceived characters, not UTF-16 units, so that a cut does not split an
 * emoji or a combined letter.
 */
#include "WexaCore/Agent/TextClip.h"

#include "WexaCore/Support/PerceivedText.h"

#include <QTextBoundaryFinder>

namespace TextClip {

QString clip(const QString &text, qsizetype limit, qsizetype head, qsizetype tail)
{
    const qsizetype length = PerceivedText::length(text);
    if (length <= limit)
        return text;
    // One more walk over the boundaries finds where the head ends and the tail starts.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype headEnd = 0;
    qsizetype tailStart = text.size();
    // Needs head + tail at most length. With length 10, head 3 and tail 2, tailFrom is 8: the head
    // ends at boundary 3, the tail starts at boundary 8 and the mark says 5.
    const qsizetype tailFrom = length - tail;
    for (qsizetype seen = 0; seen <= tailFrom; ++seen) {
        const qsizetype position = seen == 0 ? 0 : finder.toNextBoundary();
        if (seen == head)
            headEnd = position;
        if (seen == tailFrom)
            tailStart = position;
    }
    return text.left(headEnd) + QStringLiteral("\n\u2026 ") + QString::number(length - head - tail)
        + QStringLiteral(" characters dropped \u2026\n") + text.mid(tailStart);
}

} // namespace TextClip
