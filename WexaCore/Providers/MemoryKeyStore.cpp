#include "WexaCore/Providers/MemoryKeyStore.h"

std::optional<QString> MemoryKeyStore::key(Provider provider) const
{
    const QMutexLocker locker(&m_lock);
    const auto found = m_keys.constFind(provider);
    if (found == m_keys.cend())
        return std::nullopt;
    return *found;
}

void MemoryKeyStore::save(const QString &key, Provider provider)
{
    const QString trimmed = key.trimmed();
    const QMutexLocker locker(&m_lock);
    if (trimmed.isEmpty())
        m_keys.remove(provider);
    else
        m_keys.insert(provider, trimmed);
}

void MemoryKeyStore::remove(Provider provider)
{
    const QMutexLocker locker(&m_lock);
    m_keys.remove(provider);
}
