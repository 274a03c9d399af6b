#include "App/Chat/PathLines.h"

#include <QFontMetrics>
#include <QStringList>

namespace PathLines {

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// The longest start of the text that fits, at least one character so a narrow width still
// moves on.
qsizetype head(QStringView text, const QFontMetrics &metrics, int width)
{
    qsizetype length = 1;
    while (length < text.size()
        && metrics.horizontalAdvance(text.left(length + 1).toString()) <= width)
        ++length;
    // A character of two code units stays whole.
    if (length < text.size() && text[length - 1].isHighSurrogate())
        ++length;
    return length;
}

// The longest end of the text that fits after the ellipsis.
qsizetype tail(QStringView text, const QFontMetrics &metrics, int width)
{
    qsizetype length = 0;
    while (length < text.size()
        && metrics.horizontalAdvance(ellipsis + text.right(length + 1).toString()) <= width)
        ++length;
    if (length > 0 && length < text.size() && text[text.size() - length].isLowSurrogate())
        --length;
    return length;
}

} // namespace

QString fit(const QString &path, const QFontMetrics &metrics, int width, int lines)
{
    QStringList shown;
    QStringView rest(path);
    while (!rest.isEmpty() && shown.size() < lines - 1) {
        const qsizetype taken = head(rest, metrics, width);
        shown += rest.left(taken).toString();
        rest = rest.mid(taken);
    }
    if (!rest.isEmpty()) {
        if (metrics.horizontalAdvance(rest.toString()) <= width)
            shown += rest.toString();
        else
            shown += ellipsis + rest.right(tail(rest, metrics, width)).toString();
    }
    return shown.join(QLatin1Char('\n'));
}

} // namespace PathLines
