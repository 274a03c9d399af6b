#include "WexaCore/Scripts/TextDiff.h"

#include <QStringList>

#include <vector>

namespace TextDiff {

namespace {

QString count(qsizetype lines)
{
    return QString::number(lines)
        + (lines == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

} // namespace

QString unified(const QString &oldText, const QString &newText)
{
    if (oldText == newText)
        return {};
    const QStringList a = oldText.split(QLatin1Char('\n'));
    const QStringList b = newText.split(QLatin1Char('\n'));
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    if (n > lineCap || m > lineCap)
        return QStringLiteral("Too long to diff line by line (%1 lines now, %2 after).")
            .arg(n)
            .arg(m);

    // common[i][j]: the longest common subsequence of a[i…] and b[j…].
    const auto width = size_t(m + 1);
    std::vector<int> common(size_t(n + 1) * width, 0);
    const auto at
        = [&](qsizetype i, qsizetype j) -> int & { return common[size_t(i) * width + size_t(j)]; };
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j)
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }

    QStringList lines;
    qsizetype removed = 0;
    qsizetype added = 0;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            lines.append(QLatin1Char(' ') + a[i]);
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            lines.append(QLatin1Char('-') + a[i]);
            ++removed;
            ++i;
        } else {
            lines.append(QLatin1Char('+') + b[j]);
            ++added;
            ++j;
        }
    }
    for (; i < n; ++i, ++removed)
        lines.append(QLatin1Char('-') + a[i]);
    for (; j < m; ++j, ++added)
        lines.append(QLatin1Char('+') + b[j]);

    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\u2014 ") + count(removed)
        + QStringLiteral(" removed, ") + count(added) + QStringLiteral(" added");
}

} // namespace TextDiff
