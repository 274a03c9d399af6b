#pragma once

#include "WexaCore/Providers/KeyStore.h"

#include <QHash>
#include <QMutex>

// Keys kept in memory only, for tests and for a session that must not touch the disk.
class MemoryKeyStore final : public KeyStore
{
public:
    explicit MemoryKeyStore(QHash<Provider, QString> keys = {})
        : m_keys(std::move(keys))
    { }

    std::optional<QString> key(Provider provider) const override;
    void save(const QString &key, Provider provider) override;
    void remove(Provider provider) override;

private:
    QHash<Provider, QString> m_keys;
    mutable QMutex m_lock;
};
