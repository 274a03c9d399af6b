#include "WexaCore/Support/BlobStore.h"

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr qsizetype hashLength = 64;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool isOld(const QFileInfo &entry, const QDateTime &now, qint64 graceSeconds)
{
    const QDateTime modified = entry.lastModified();
    return modified.isValid() && modified.secsTo(now) >= graceSeconds;
}

} // namespace

BlobStore::BlobStore(QString folder)
    : m_folder(std::move(folder))
{ }

QString BlobStore::hashOf(const QByteArrayView &bytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256).toHex());
}

bool BlobStore::isHash(QStringView text)
{
    if (text.size() != hashLength)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

QString BlobStore::hashOfName(const QString &fileName)
{
    return isHash(fileName) ? fileName : QString();
}

QString BlobStore::path(const QString &hash) const
{
    return m_folder + QLatin1Char('/') + hash;
}

void BlobStore::put(const QString &hash, const QByteArray &bytes) const
{
    const QString file = path(hash);
    if (QFileInfo(m_folder).isSymLink())
        throw FileError(QStringLiteral("Cannot write “%1” because its folder is a symbolic link.")
                            .arg(native(file)));
    const QFileInfo existing(file);
    if (existing.isSymLink())
        throw FileError(
            QStringLiteral("Cannot write “%1” because it is a symbolic link.").arg(native(file)));
    if (existing.isFile() && existing.size() == bytes.size()) {
        const RegularFile::Read held = RegularFile::read(file, bytes.size());
        if (held.ok() && held.bytes == bytes) {
            // Made new again, so a sweep's grace spares it while its reference is written.
            ::utimensat(
                AT_FDCWD, QFile::encodeName(file).constData(), nullptr, AT_SYMLINK_NOFOLLOW);
            return;
        }
    }
    // A file of that name that holds other bytes is damaged; the right ones replace it.
    AtomicFile::write(file, bytes);
}

bool BlobStore::renew(const QString &hash, qint64 size) const
{
    const QString file = path(hash);
    const QFileInfo existing(file);
    if (QFileInfo(m_folder).isSymLink() || existing.isSymLink() || !existing.isFile()
        || existing.size() != size)
        return false;
    return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), nullptr, AT_SYMLINK_NOFOLLOW)
        == 0;
}

BlobStore::Read BlobStore::read(const QString &hash, qint64 cap) const
{
    const QString file = path(hash);
    Read result;
    RegularFile::Read held = RegularFile::read(file, cap);
    switch (held.status) {
    case RegularFile::Read::Status::ok:
        break;
    case RegularFile::Read::Status::missing:
        result.status = Read::Status::missing;
        result.problem
            = QStringLiteral("The file “%1” that keeps it is missing.").arg(native(file));
        return result;
    default:
        result.status = Read::Status::unreadable;
        result.problem = QStringLiteral("Cannot read the file “%1” that keeps it. %2")
                             .arg(native(file), RegularFile::problem(held, cap));
        return result;
    }
    if (hashOf(held.bytes) != hash) {
        result.status = Read::Status::damaged;
        result.problem = QStringLiteral("The file “%1” that keeps it is damaged: it no longer "
                                        "holds what was kept there.")
                             .arg(native(file));
        return result;
    }
    result.status = Read::Status::ok;
    result.bytes = std::move(held.bytes);
    return result;
}

QStringList BlobStore::hashes() const
{
    QStringList found;
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString hash = hashOfName(name);
        if (!hash.isEmpty())
            found.append(hash);
    }
    return found;
}

bool BlobStore::remove(const QString &hash) const
{
    const QString file = path(hash);
    const QFileInfo info(file);
    if (info.isSymLink() || !info.isFile())
        return false;
    return QFile::remove(file);
}

QStringList BlobStore::sweep(
    const QSet<QString> &keep, const QDateTime &now, qint64 graceSeconds) const
{
    QStringList removed;
    if (QFileInfo(m_folder).isSymLink())
        return removed;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const QString hash = hashOfName(name);
        bool ours = !hash.isEmpty() && !keep.contains(hash);
        if (hash.isEmpty()) {
            // What a write that was killed left: the temporary file of one of the store's files.
            const std::optional<QString> target = AtomicFile::temporaryTarget(name);
            ours = target && !hashOfName(*target).isEmpty();
        }
        if (!ours || !isOld(entry, now, graceSeconds))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            removed.append(name);
    }
    return removed;
}
