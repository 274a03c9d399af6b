#include "WexaCore/Support/TemporarySweep.h"

#include "WexaCore/Support/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TemporarySweep {

QStringList sweep(const QString &folder, const std::function<bool(const QString &target)> &ours,
    const QDateTime &now)
{
    return sweepFiles(
        folder, {QStringLiteral(".*")},
        [&ours](const QString &name) {
            const std::optional<QString> target = AtomicFile::temporaryTarget(name);
            return target && ours(*target);
        },
        now);
}

QStringList sweepFiles(const QString &folder, const QStringList &nameFilters,
    const std::function<bool(const QString &name)> &ours, const QDateTime &now)
{
    QStringList removed;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        nameFilters, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!ours(entry.fileName()))
            continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid() || modified.secsTo(now) < graceSeconds)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            removed.append(entry.fileName());
    }
    return removed;
}

} // namespace TemporarySweep
