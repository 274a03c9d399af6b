#include "WexaCore/Providers/FileKeyStore.h"

#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Creates each missing folder of the path with mode 0700; an existing one keeps its mode.
bool makePrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.isDir();
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !makePrivateFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) == 0
        || errno == EEXIST;
}

} // namespace

QJsonObject FileKeyStore::read() const
{
    const RegularFile::Read file = RegularFile::read(m_path, maxFile);
    if (file.status == RegularFile::Read::Status::notRegular
        || file.status == RegularFile::Read::Status::tooLarge)
        throw ProviderError::http(0,
            QStringLiteral("Cannot read the keys file “%1”. %2 It was left as it is.")
                .arg(QDir::toNativeSeparators(m_path), RegularFile::problem(file, maxFile)));
    if (!file.ok())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes);
    if (!document.isObject())
        return {};
    const QJsonObject keys = document.object();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (!it.value().isString())
            return {};
    }
    return keys;
}

void FileKeyStore::write(const QJsonObject &keys) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    const auto failure = [&folder] {
        return ProviderError::http(0,
            QStringLiteral("Could not write the keys file in ") + QDir::toNativeSeparators(folder)
                + QStringLiteral(". Check that the folder is writable."));
    };
    if (!makePrivateFolder(folder))
        throw failure();
    try {
        AtomicFile::write(m_path, QJsonDocument(keys).toJson(QJsonDocument::Compact),
            AtomicFile::Access::ownerOnly);
    } catch (const FileError &) {
        throw failure();
    }
}

std::optional<QString> FileKeyStore::key(Provider provider) const
{
    const QMutexLocker locker(&m_lock);
    QJsonValue value;
    try {
        value = read().value(provider.id());
    } catch (const ProviderError &) {
        // A keys file that is refused holds no key the store can give.
    }
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

void FileKeyStore::save(const QString &key, Provider provider)
{
    const QString trimmed = key.trimmed();
    const QMutexLocker locker(&m_lock);
    QJsonObject keys = read();
    if (trimmed.isEmpty())
        keys.remove(provider.id());
    else
        keys.insert(provider.id(), trimmed);
    write(keys);
}

void FileKeyStore::remove(Provider provider)
{
    const QMutexLocker locker(&m_lock);
    try {
        QJsonObject keys = read();
        if (!keys.contains(provider.id()))
            return;
        keys.remove(provider.id());
        write(keys);
    } catch (const ProviderError &) {
        // Nothing to report: the key simply stays in the file.
    }
}
