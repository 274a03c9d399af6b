#include "WexaCore/Builds/OpenSCAD.h"

#include "WexaCore/Scripts/OpenSCADLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

QStringList OpenSCAD::candidates()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {
        QStringLiteral("/usr/local/bin/openscad"),
        QStringLiteral("/usr/bin/openscad"),
        data + QStringLiteral("/flatpak/exports/bin/org.openscad.OpenSCAD"),
        QStringLiteral("/var/lib/flatpak/exports/bin/org.openscad.OpenSCAD"),
        data + QStringLiteral("/Tolvan/OpenSCAD/OpenSCAD.AppImage"),
    };
}

std::optional<QString> OpenSCAD::resolve(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir() || !info.isExecutable())
        return std::nullopt;
    return path;
}

std::optional<QString> OpenSCAD::locate(const std::optional<QString> &custom)
{
    if (custom && !custom->isEmpty())
        return resolve(*custom);
    for (const QString &candidate : candidates()) {
        if (auto found = resolve(candidate))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> OpenSCAD::committablePath(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return resolve(trimmed);
}

QString OpenSCAD::notFoundMessage(const std::optional<QString> &custom)
{
    if (!custom || custom->isEmpty())
        return QStringLiteral(
            "OpenSCAD not found. Install it, or set its path in Settings, OpenSCAD.");
    return QStringLiteral("OpenSCAD is not at ") + *custom
        + QStringLiteral(
            ". Clear that path in Settings, OpenSCAD, to use the copy Tolvan can find.");
}

QStringList OpenSCAD::logLines(const QString &log)
{
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    return log.split(breaks, Qt::SkipEmptyParts);
}

std::optional<QString> OpenSCAD::parseVersion(const QString &output)
{
    static const QString phrase = QStringLiteral("OpenSCAD version");
    for (const QString &raw : logLines(output)) {
        const QString line = raw.trimmed();
        const qsizetype at = line.indexOf(phrase, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        const QStringList words
            = line.mid(at + phrase.size())
                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return std::nullopt;
        return words.first();
    }
    return std::nullopt;
}

std::optional<int> OpenSCAD::lineNumber(QStringView logLine)
{
    return OpenSCADLog::lineNumber(logLine);
}

std::optional<QString> OpenSCAD::fileName(QStringView logLine)
{
    static const QString marker = QStringLiteral("in file ");
    const qsizetype at = logLine.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    QStringView rest = logLine.mid(at + marker.size());
    const qsizetype comma = rest.indexOf(u',');
    if (comma >= 0)
        rest = rest.left(comma);
    while (!rest.isEmpty() && (rest.front() == u' ' || rest.front() == u'\t'))
        rest = rest.mid(1);
    while (!rest.isEmpty() && (rest.back() == u' ' || rest.back() == u'\t'))
        rest.chop(1);
    if (rest.size() > 1 && rest.front() == u'"' && rest.back() == u'"')
        rest = rest.mid(1, rest.size() - 2);
    if (rest.isEmpty())
        return std::nullopt;
    return rest.toString();
}

std::optional<OpenSCAD::LogSpot> OpenSCAD::errorSpot(const QString &log)
{
    for (const QString &line : logLines(log)) {
        if (!line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            continue;
        if (const auto number = lineNumber(line))
            return LogSpot {fileName(line), *number};
    }
    return std::nullopt;
}
