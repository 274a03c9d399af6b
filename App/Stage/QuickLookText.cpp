/*
 * Plain functions that turn a run, or its list of changed values, into display texts; dates and
 * times are converted to local time and written in the user's locale.
 */
#include "App/Stage/QuickLookText.h"

#include "App/Stage/StageText.h"

#include <QLocale>

namespace QuickLookText {

QString title(const Run &run)
{
    if (run.name)
        return *run.name;
    return QStringLiteral("Build at ")
        + QLocale().toString(run.date.toLocalTime().time(), QLocale::ShortFormat);
}

QString subtitle(const Run &run)
{
    const QLocale locale;
    const QDateTime local = run.date.toLocalTime();
    QStringList parts {locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(local.time(), QLocale::ShortFormat)};
    // Left out when empty, together with its separator, so the subtitle then has two parts and not
    // three.
    if (!run.size.isEmpty())
        parts << StageText::size(run.size);
    parts << StageText::triangles(run.triangleCount);
    return parts.join(QStringLiteral(" · "));
}

QString values(const QStringList &changes)
{
    return changes.isEmpty() ? QStringLiteral("Default values")
                             : changes.join(QStringLiteral(" · "));
}

} // namespace QuickLookText
