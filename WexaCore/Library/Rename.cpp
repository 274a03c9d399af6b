#include "WexaCore/Library/Rename.h"

#include "WexaCore/Library/NoReplaceMove.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace Rename {

QString supportBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void moveSupportFolder(const QString &base, const QString &from, const QString &to)
{
    const QString oldPath = base + QLatin1Char('/') + from;
    const QString newPath = base + QLatin1Char('/') + to;
    const QFileInfo newInfo(newPath);
    if (!QFileInfo::exists(oldPath) || newInfo.exists() || newInfo.isSymLink())
        return;
    NoReplaceMove::move(oldPath, newPath);
}

void copyDefaults(const QString &fromDomain, UserDefaults &into)
{
    if (into.stringValue(markerKey))
        return;
    const UserDefaults old(fromDomain, into.folder());
    const QJsonObject values = old.values();
    try {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            if (!into.contains(it.key()))
                into.setJson(it.key(), it.value());
        }
        into.setString(markerKey, fromDomain);
    } catch (const TolvanError &) {
        // Without the marker the copy runs again at the next start; keys copied now stay.
    }
}

} // namespace Rename
