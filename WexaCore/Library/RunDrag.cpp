#include "WexaCore/Library/RunDrag.h"

#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Library/Run.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace RunDrag {

QString payload(const QUuid &id)
{
    return QStringLiteral("run:") + id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> id(const QStringList &strings)
{
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    for (const QString &string : strings) {
        if (!string.startsWith(QLatin1String("run:")))
            continue;
        const QString rest = string.mid(4);
        if (form.match(rest).hasMatch())
            return QUuid::fromString(rest);
    }
    return std::nullopt;
}

QString fileName(const QString &scriptPath, const Run &run, const QTimeZone &timeZone)
{
    QString label;
    if (run.name) {
        if (const std::optional<QString> cleaned = BuildName::cleaned(*run.name))
            label = ExportNamer::sanitise(*cleaned);
    }
    if (label.isEmpty())
        label = QLocale::c().toString(run.date.toTimeZone(timeZone), QStringLiteral("HHmm"));
    const QString base
        = ExportNamer::fileSafe(ExportNamer::sanitise(ExportNamer::displayName(scriptPath)),
            ExportNamer::maxStemLength - 1 - label.size());
    return base + QLatin1Char('_') + label + QStringLiteral(".stl");
}

} // namespace RunDrag
