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

} // namespace PerceivedText
