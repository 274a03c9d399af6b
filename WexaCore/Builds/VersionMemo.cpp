#include "WexaCore/Builds/VersionMemo.h"

#include <QFileInfo>
#include <QMutexLocker>

VersionMemo &VersionMemo::shared()
{
    static VersionMemo memo;
    return memo;
}

QString VersionMemo::key(const QString &binary)
{
    const QFileInfo info(binary);
    const QDateTime modified = info.lastModified();
    const qint64 stamp = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
    return binary + QLatin1Char('@') + QString::number(stamp);
}

std::optional<OpenSCADAbilities> VersionMemo::find(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_answers.constFind(key);
    if (it == m_answers.constEnd())
        return std::nullopt;
    return *it;
}

void VersionMemo::store(const QString &key, const OpenSCADAbilities &abilities)
{
    QMutexLocker locker(&m_mutex);
    m_answers.insert(key, abilities);
}

void VersionMemo::forget(const QString &binary)
{
    const QString prefix = binary + QLatin1Char('@');
    QMutexLocker locker(&m_mutex);
    m_answers.removeIf([&prefix](const auto &entry) { return entry.key().startsWith(prefix); });
}
