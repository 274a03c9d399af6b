#include "WexaCore/Support/PerceivedText.h"

#include <QTextBoundaryFinder>

namespace PerceivedText {

qsizetype length(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString left(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    // Every character takes at least one unit, so a text of no more units is whole; this spares
    // the boundary finder for the many short labels of a long script.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype seen = 0; seen < count; ++seen) {
        position = finder.toNextBoundary();
        if (position == -1)
            return text;
    }
    return text.left(position);
}

QString leftBytes(const QString &text, qsizetype bytes)
{
    if (bytes <= 0)
        return {};
    // A unit takes at most three bytes (a pair of them four), so a text of few units fits whole.
    if (text.size() * 3 <= bytes || text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        used += QStringView(text).sliced(kept, next - kept).toUtf8().size();
        if (used > bytes)
            break;
        kept = next;
    }
    return text.left(kept);
}

} // namespace PerceivedText
