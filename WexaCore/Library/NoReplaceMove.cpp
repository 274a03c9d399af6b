#include "WexaCore/Library/NoReplaceMove.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NoReplaceMove {

namespace {

Outcome failure(int error)
{
    if (error == EEXIST || error == ENOTEMPTY)
        return {Result::targetExists, QString::fromLocal8Bit(std::strerror(error))};
    return {Result::failed, QString::fromLocal8Bit(std::strerror(error))};
}

// For file systems without RENAME_NOREPLACE. A folder: claim the target with mkdir (which fails
// when anything is there), then rename over the empty folder just made; rename refuses a target
// that someone filled meanwhile. Anything else: a hard link fails on an existing target.
Outcome fallback(const QByteArray &from, const QByteArray &to)
{
    struct stat info
    {
    };
    if (::lstat(from.constData(), &info) != 0)
        return failure(errno);
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return failure(errno);
        if (::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            ::rmdir(to.constData());
            return failure(error);
        }
        return {Result::moved, {}};
    }
    if (::link(from.constData(), to.constData()) != 0)
        return failure(errno);
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return failure(error);
    }
    return {Result::moved, {}};
}

} // namespace

Outcome move(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return {Result::moved, {}};
    const int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
        return fallback(source, target);
    return failure(error);
}

} // namespace NoReplaceMove
