#include "WexaCore/Support/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens without blocking (a FIFO without a writer would block here) and checks the descriptor.
int openRegular(const QString &path, Read &result)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.status = errno == ENOENT ? Read::Status::missing : Read::Status::failed;
        result.error = errno;
        result.reason = systemReason(errno);
        return -1;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0) {
        result.status = Read::Status::failed;
        result.error = errno;
        result.reason = systemReason(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = Read::Status::notRegular;
        result.folder = S_ISDIR(info.st_mode);
        ::close(fd);
        return -1;
    }
    result.size = info.st_size;
    return fd;
}

// Reads up to `limit` bytes straight into `bytes`, sized first for the `expected` count so a
// large file is read without copies; false with errno set on a failure.
bool readUpTo(int fd, qint64 limit, qint64 expected, QByteArray &bytes)
{
    qint64 filled = 0;
    bytes.resize(qsizetype(std::min(limit, std::max<qint64>(expected, 4096))));
    for (;;) {
        if (filled == bytes.size()) {
            if (filled >= limit)
                break;
            bytes.resize(qsizetype(std::min(limit, filled * 2)));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(qsizetype(filled));
    return true;
}

// Opens as openRegular does and refuses a file larger than the cap before anything is read.
int openWithin(const QString &path, qint64 cap, Read &result)
{
    const int fd = openRegular(path, result);
    if (fd >= 0 && result.size > cap) {
        result.status = Read::Status::tooLarge;
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

Read read(const QString &path, qint64 cap)
{
    Read result;
    const int fd = openWithin(path, cap, result);
    if (fd < 0)
        return result;
    // One byte past the cap tells a file that grew since fstat.
    const bool readAll = readUpTo(fd, cap + 1, result.size + 1, result.bytes);
    const int error = errno;
    ::close(fd);
    if (!readAll) {
        result.status = Read::Status::failed;
        result.error = error;
        result.reason = systemReason(error);
        result.bytes.clear();
    } else if (result.bytes.size() > cap) {
        result.status = Read::Status::tooLarge;
        result.size = std::max<qint64>(result.size, result.bytes.size());
        result.bytes.clear();
    } else {
        result.status = Read::Status::ok;
    }
    return result;
}

Read map(const QString &path, qint64 cap)
{
    Read result;
    const int fd = openWithin(path, cap, result);
    if (fd < 0)
        return result;
    if (result.size == 0) {
        result.status = Read::Status::ok;
    } else {
        void *address = ::mmap(nullptr, size_t(result.size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (address == MAP_FAILED) {
            result.error = errno;
            result.reason = systemReason(errno);
        } else {
            const size_t length = size_t(result.size);
            result.mapping = std::shared_ptr<const void>(address,
                [length](const void *mapped) { ::munmap(const_cast<void *>(mapped), length); });
            // Read in order, once: the kernel may read ahead and drop pages behind.
            ::madvise(address, length, MADV_SEQUENTIAL);
            result.bytes
                = QByteArray::fromRawData(static_cast<const char *>(address), qsizetype(length));
            result.status = Read::Status::ok;
        }
    }
    ::close(fd);
    return result;
}

QString problem(const Read &read, qint64 cap)
{
    switch (read.status) {
    case Read::Status::ok:
        return {};
    case Read::Status::notRegular:
        return read.folder ? QStringLiteral("It is a folder.")
                           : QStringLiteral("It is not a regular file.");
    case Read::Status::tooLarge:
        return QStringLiteral("It is %1 bytes, past the limit of %2 bytes.")
            .arg(read.size)
            .arg(cap);
    case Read::Status::missing:
    case Read::Status::failed:
        break;
    }
    switch (read.error) {
    case ELOOP:
        return QStringLiteral("It is a loop of symbolic links.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Check its permissions.");
    default:
        return read.reason + QLatin1Char('.');
    }
}

bool isRegular(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<QString> sha256(const QString &path)
{
    Read result;
    const int fd = openRegular(path, result);
    if (fd < 0)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer, got));
    }
    ::close(fd);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace RegularFile
