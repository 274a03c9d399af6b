#include "WexaCore/Library/ExportNamer.h"

#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QDateTime>
#include <QLocale>
#include <QTextBoundaryFinder>
#include <QTimeZone>

namespace ExportNamer {

namespace {

QString withoutLastExtension(const QString &fileName)
{
    const qsizetype point = fileName.lastIndexOf(QLatin1Char('.'));
    // A point in front is a hidden file's name, not an extension.
    return point > 0 ? fileName.left(point) : fileName;
}

bool isAllowed(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
        || u == '_' || u == '+';
}

} // namespace

QString displayName(const QString &scriptPath)
{
    QStringList components = scriptPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return {};
    const QString stem = withoutLastExtension(components.takeLast());
    if (stem != QLatin1String("main") || components.isEmpty())
        return stem;
    QString folder = components.takeLast();
    if (folder == QLatin1String("src") && !components.isEmpty())
        folder = components.takeLast();
    return folder;
}

QString sanitise(const QString &text)
{
    QString result;
    result.reserve(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (!text.isEmpty() && start < text.size()) {
        const qsizetype end = finder.toNextBoundary();
        if (end <= start)
            break;
        const bool keep = end - start == 1 && isAllowed(text.at(start));
        if (keep)
            result.append(text.at(start));
        else if (!result.endsWith(QLatin1Char('-')))
            result.append(QLatin1Char('-'));
        start = end;
    }
    qsizetype first = 0;
    qsizetype last = result.size();
    while (first < last && result.at(first) == QLatin1Char('-'))
        ++first;
    while (last > first && result.at(last - 1) == QLatin1Char('-'))
        --last;
    return result.mid(first, last - first);
}

QString fileSafe(const QString &stem, qsizetype limit)
{
    qsizetype first = 0;
    while (first < stem.size() && stem.at(first) == QLatin1Char('.'))
        ++first;
    return PerceivedText::leftBytes(stem.mid(first), limit);
}

QString name(const QString &scriptPath, const ScriptSchema &schema, const ParamValues &values,
    const QDateTime &date, const QTimeZone &timeZone)
{
    // How many changed parameters are named; the others are only counted.
    constexpr qsizetype shown = 4;
    QStringList parts {sanitise(displayName(scriptPath))};
    qsizetype changed = 0;
    for (const Parameter &parameter : schema.parameters) {
        const auto value = values.constFind(parameter.name);
        if (value == values.cend() || *value == parameter.defaultValue)
            continue;
        if (++changed <= shown) {
            QString display = value->display();
            display.replace(QChar(0x00D7), QLatin1Char('x'));
            parts.append(sanitise(parameter.name + QLatin1Char('-') + display));
        }
    }
    if (changed > shown)
        parts.append(sanitise(QLatin1Char('+') + QString::number(changed - shown)));
    const QString stamp = sanitise(
        QLocale::c().toString(date.toTimeZone(timeZone), QStringLiteral("yyyyMMdd-HHmm")));
    const QString head = fileSafe(parts.join(QLatin1Char('_')), maxStemLength - 1 - stamp.size());
    return head + QLatin1Char('_') + stamp;
}

} // namespace ExportNamer
