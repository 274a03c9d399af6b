#include "WexaCore/Support/AtomicFile.h"

#include "WexaCore/Support/AtomicFileWriter.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace AtomicFile {

namespace {

// What marks a temporary file as one of ours, between the target's name and the random part: a
// user's ".bracket.stl.backup" or ".plate.3mf.before" is never taken for one.
constexpr QLatin1StringView temporaryMarker(".tolvan-");
static_assert(temporaryNameExtra == 1 + temporaryMarker.size() + 6);

[[noreturn]] void fail(const QString &path, int error)
{
    throw FileError(
        QStringLiteral("Cannot write “%1”. %2.")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// A file that skips the flush takes the place of an earlier regular file by exchanging the two,
// and the earlier one, under the temporary name afterwards, is removed. Renamed over it, the new
// file would be sent to the disk there and then, as ext4 does for a file renamed over another:
// for a large file a third of the time writing it takes, and the flush the caller chose to skip.
// False, with nothing changed, where there is no such file or the system cannot exchange: the
// caller renames.
bool exchanged(const QByteArray &temporary, const QByteArray &target)
{
#ifdef RENAME_EXCHANGE
    struct stat earlier;
    if (::lstat(target.constData(), &earlier) != 0 || !S_ISREG(earlier.st_mode))
        return false;
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE)
        != 0)
        return false;
    if (::unlink(temporary.constData()) == 0)
        return true;
    // What took the earlier file's place meanwhile cannot be removed (a folder): it goes back,
    // and the rename then fails as it would have.
    ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE);
    return false;
#else
    (void)temporary;
    (void)target;
    return false;
#endif
}

} // namespace

bool isTemporaryFor(const QString &fileName, const QString &targetName)
{
    return temporaryTarget(fileName) == targetName;
}

std::optional<QString> temporaryTarget(const QString &fileName)
{
    // mkostemp's template: its six X become letters and digits of the portable file name set.
    constexpr qsizetype unique = 6;
    const qsizetype targetSize = fileName.size() - 1 - temporaryMarker.size() - unique;
    if (targetSize < 1 || !fileName.startsWith(QLatin1Char('.'))
        || QStringView(fileName).sliced(1 + targetSize, temporaryMarker.size()) != temporaryMarker)
        return std::nullopt;
    const QStringView tail = QStringView(fileName).right(unique);
    if (!std::all_of(tail.begin(), tail.end(),
            [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }))
        return std::nullopt;
    return fileName.mid(1, targetSize);
}

std::optional<QString> linkEnd(const QString &path)
{
    // As many links as the kernel follows before it reports a loop.
    constexpr int maxLinks = 40;
    QString end = path;
    for (int links = 0; links <= maxLinks; ++links) {
        const QFileInfo file(end);
        if (!file.isSymLink())
            return end;
        end = file.symLinkTarget();
    }
    return std::nullopt;
}

QString throughLinks(const QString &path)
{
    if (const std::optional<QString> end = linkEnd(path))
        return *end;
    throw FileError(QStringLiteral("Cannot write “%1”. Its symbolic links lead round in a loop.")
                        .arg(QDir::toNativeSeparators(path)));
}

std::optional<QString> keepAside(const QString &path)
{
    const QString base = path + QStringLiteral(".unreadable");
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString aside
            = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        // QFile::rename never replaces an existing file.
        if (QFileInfo(aside).exists() || QFileInfo(aside).isSymLink())
            continue;
        if (!QFile::rename(path, aside))
            return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

void makeFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw FileError(
            QStringLiteral("Cannot create the folder “%1”.").arg(QDir::toNativeSeparators(path)));
}

void write(const QString &path, const QByteArray &bytes, Access access, Durability durability)
{
    Writer writer(path, access, durability);
    if (!writeAll(writer.file().handle(), bytes))
        fail(path, errno);
    writer.commit();
}

Writer::Writer(const QString &path, Access access, Durability durability)
    : m_path(path)
    , m_durability(durability)
{
    const QFileInfo target(path);
    if (target.isSymLink())
        throw FileError(QStringLiteral("Cannot write “%1” because it is a symbolic link.")
                            .arg(QDir::toNativeSeparators(path)));
    makeFolder(target.absolutePath());

    // O_EXCL with a template name: the temporary file is always new, never a planted link.
    // The name isTemporaryFor() knows.
    QByteArray temporary = QFile::encodeName(target.absolutePath() + QStringLiteral("/.")
        + target.fileName() + temporaryMarker + QStringLiteral("XXXXXX"));
    m_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (m_fd < 0)
        fail(path, errno);
    m_temporary = temporary;
    // mkostemp makes the file 0600; shared files are ordinary user files. The destructor removes
    // the temporary file when this throws.
    if ((access == Access::shared && ::fchmod(m_fd, 0644) != 0)
        || !m_file.open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        const int error = errno;
        discard();
        fail(path, error);
    }
}

Writer::~Writer()
{
    discard();
}

void Writer::discard()
{
    m_file.close();
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

void Writer::commit()
{
    if (!m_file.flush()) {
        throw FileError(QStringLiteral("Cannot write “%1”. %2.")
                            .arg(QDir::toNativeSeparators(m_path), m_file.errorString()));
    }
    m_file.close();
    if (m_durability == Durability::flushed && ::fsync(m_fd) != 0)
        fail(m_path, errno);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        fail(m_path, errno);
    const QByteArray target = QFile::encodeName(QFileInfo(m_path).absoluteFilePath());
    // rename replaces a link that appeared meanwhile rather than following it.
    if (!(m_durability == Durability::cached && exchanged(m_temporary, target))
        && ::rename(m_temporary.constData(), target.constData()) != 0)
        fail(m_path, errno);
    m_temporary.clear();
}

} // namespace AtomicFile
