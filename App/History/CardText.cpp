/*
 * Composes the strip's texts from a build or a stack, without keeping any state. Small helpers
 * format one number, time or count, and the public functions join their results into titles,
 * subtitles and help texts of several lines. Dates and times follow the user's locale, while sizes
 * are written the same way everywhere.
 */
#include "App/History/CardText.h"

#include "WexaCore/Library/BuildCard.h"
#include "WexaCore/Library/Run.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <charconv>

namespace CardText {

namespace {

// std::to_chars ignores the locale, so the decimal separator is a point everywhere: 40 becomes
// "40.0" and 25.46 becomes "25.5".
QString oneDecimal(double value)
{
    char text[32];
    const auto written
        = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(text, written.ptr - text);
}

QString dateAndShortTime(const Run &run)
{
    return QLocale().toString(run.date.toLocalTime(), QLocale::ShortFormat);
}

// The locale's short time without seconds: the hour and the minute in its order and digits,
// with its AM/PM marker where it has one.
QString hourAndMinute(const QTime &time)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Matches the seconds together with the separator before them, so "HH:mm:ss" becomes "HH:mm"
    // and "h:mm:ss AP" becomes "h:mm AP". Trimming then removes a space left at either end.
    static const QRegularExpression seconds(QStringLiteral("[:.,]?s+"));
    format.remove(seconds);
    return locale.toString(time, format.trimmed());
}

QString builds(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" builds");
}

} // namespace

QString time(const Run &run)
{
    return hourAndMinute(run.date.toLocalTime().time());
}

QString size(const Run &run)
{
    QStringList parts;
    for (const double value : run.size)
        parts.append(oneDecimal(value));
    return parts.join(QStringLiteral(" × ")) + QStringLiteral(" mm");
}

QString buildHelp(const Run &run, bool selected, const QStringList &changes)
{
    // The lines run from what the build is to what can be done with it, then to its changed values
    // and its exports.
    QStringList lines {dateAndShortTime(run), size(run)};
    // Imported is tested first, so a build that is both imported and a preview gets only the
    // script's line.
    if (run.imported)
        lines.append(QStringLiteral("set from the script: coarse, not exportable"));
    else if (run.preview)
        lines.append(QStringLiteral("preview build: coarse, not exportable"));
    if (run.note)
        lines.append(*run.note);
    lines.append(run.name ? QStringLiteral("Click again to rename it")
                          : QStringLiteral("Click again to name it"));
    // The hints combine two facts: a selected build can be looked at with Space and an exportable
    // one can be dragged. A build that is neither gets no line here.
    if (selected && run.isExportable())
        lines.append(QStringLiteral("Space looks at it · drag it to the file manager or a slicer"));
    else if (selected)
        lines.append(QStringLiteral("Space looks at it"));
    else if (run.isExportable())
        lines.append(QStringLiteral("Drag it to the file manager or a slicer"));
    lines.append(changes);
    // One line for each export, with the format in capitals and the file name without its folder,
    // as in "↑ STL part.stl".
    for (const ExportRecord &record : run.exports)
        lines.append(QStringLiteral("↑ ") + record.format.toUpper() + QLatin1Char(' ')
            + QFileInfo(record.path).fileName());
    return lines.join(QLatin1Char('\n'));
}

QString stackTitle(const BuildCard &card)
{
    return card.name().value_or(builds(card.runs.size()));
}

QString stackHelp(const BuildCard &card)
{
    QStringList lines {builds(card.runs.size()) + QStringLiteral(" kept together"),
        QStringLiteral("Click to open the column")};
    // The builds are listed in the card's own order, those without a name by their time.
    for (const Run &run : card.runs)
        lines.append(run.name.value_or(time(run)));
    return lines.join(QLatin1Char('\n'));
}

QString dayAndTime(const QDateTime &date)
{
    // Converted once, so the day and the time come from the same local moment, also close to
    // midnight.
    const QDateTime local = date.toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("d MMM")) + QStringLiteral(", ")
        + hourAndMinute(local.time());
}

QString rowSubtitle(const Run &run)
{
    return dayAndTime(run.date) + QStringLiteral(" · ") + size(run);
}

} // namespace CardText
