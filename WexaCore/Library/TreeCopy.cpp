#include "WexaCore/Library/TreeCopy.h"

#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TreeCopy {

namespace {

[[noreturn]] void fail(const QString &path, int error)
{
    throw FileError(
        QStringLiteral("Cannot copy “%1”. %2.")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

void copy(const QString &from, const QString &to, const std::function<bool(const QString &)> &skip)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat info
    {
    };
    if (::lstat(source.constData(), &info) != 0)
        fail(from, errno);

    if (S_ISLNK(info.st_mode)) {
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(source.constData(), link.data(), link.size());
        if (length < 0)
            fail(from, errno);
        if (length >= link.size())
            fail(from, ENAMETOOLONG);
        link.truncate(length);
        if (::symlink(link.constData(), target.constData()) != 0)
            fail(from, errno);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(target.constData(), (info.st_mode & 07777) | S_IRWXU) != 0)
            fail(from, errno);
        const QStringList names = QDir(from).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        if (names.isEmpty() && ::access(source.constData(), R_OK | X_OK) != 0)
            fail(from, errno);
        for (const QString &name : names) {
            const QString item = from + QLatin1Char('/') + name;
            if (!skip || !skip(item))
                copy(item, to + QLatin1Char('/') + name, skip);
        }
        return;
    }
    if (!S_ISREG(info.st_mode))
        return;
    // Opened without following a link and without blocking, then checked again: an item that
    // was swapped for a pipe or a link since the look above is not read.
    const int fd = ::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(from, errno);
    struct stat opened
    {
    };
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return;
    }
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        fail(from, EIO);
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(to, errno ? errno : EIO);
    constexpr qint64 chunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(chunk);
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError)
            fail(from, EIO);
        if (out.write(bytes) != bytes.size())
            fail(to, ENOSPC);
    }
    out.setPermissions(QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        | QFile::permissions(from));
    if (!out.flush())
        fail(to, EIO);
}

} // namespace TreeCopy
