#pragma once

#include "WexaCore/Providers/KeyStore.h"

#include <QJsonObject>
#include <QMutex>
#include <QString>

// The keys in one small JSON file that only the user can read ("provider-keys.json": provider
// id to key text, written compact). The file is the only state: every operation reads it
// again, so a change made by another program is seen at once. Members the store does not know
// are written back unchanged. The file is replaced atomically and is 0600 from its creation;
// a folder the store creates is 0700. A file that is not a regular file, or is larger than
// maxFile, is never read nor replaced: it holds no key, and save() throws its sentence.
class FileKeyStore final : public KeyStore
{
public:
    // The largest keys file read, far above what a key for every provider takes.
    static constexpr qint64 maxFile = 1024 * 1024;

    // Touches no file.
    explicit FileKeyStore(QString path)
        : m_path(std::move(path))
    { }

    const QString &path() const { return m_path; }

    std::optional<QString> key(Provider provider) const override;
    void save(const QString &key, Provider provider) override;
    // Writes only when an entry was removed; a failed write leaves the key in the file.
    void remove(Provider provider) override;

private:
    // A missing, unreadable or malformed file reads as no keys. Throws ProviderError (http,
    // status 0) for a file that is refused.
    QJsonObject read() const;
    void write(const QJsonObject &keys) const;

    const QString m_path;
    mutable QMutex m_lock;
};
