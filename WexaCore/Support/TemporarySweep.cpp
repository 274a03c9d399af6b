#include "TemporarySweep.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TemporarySweep {

QStringList sweep(const QString &folder, const std::function<bool(const QString &target)> &ours,
    const QDateTime &now)
{
    QStringList removed;
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const std::optional<QString> target = AtomicFile::temporaryTarget(entry.fileName());
        if (!target || !ours(*target))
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
