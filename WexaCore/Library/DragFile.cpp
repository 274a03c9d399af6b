#include "WexaCore/Library/DragFile.h"

#include "WexaCore/Library/RunDrag.h"
#include "WexaCore/Support/FileError.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 chunk = 1 << 20;
constexpr int maxAttempts = 10'000;
constexpr qsizetype maxNameBytes = 255;

// The name of the attempt: the first as given, later ones with a counter, cut to fit.
QString candidate(const QString &name, int attempt)
{
    if (attempt == 1)
        return name;
    const QString extension = QStringLiteral(".stl");
    QString stem = name.endsWith(extension) ? name.chopped(extension.size()) : name;
    const QString counter = QLatin1Char('-') + QString::number(attempt);
    while (!stem.isEmpty() && (stem + counter + extension).toUtf8().size() > maxNameBytes)
        stem.chop(1);
    return stem + counter + extension;
}

// Creates a file that was not there, so two drags, also of two processes, never share one.
QString reserve(QFile &target, const QString &folder, const QString &name)
{
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        const QString path = folder + QLatin1Char('/') + candidate(name, attempt);
        target.setFileName(path);
        if (target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            break;
    }
    throw FileError(QStringLiteral("Cannot make a file for the dragged build in “%1”. %2.")
                        .arg(QDir::toNativeSeparators(folder), target.errorString()));
}

// Makes the folder for the user alone (0700), or takes the one there when it is the user's own
// folder, closing it to others; one another user made, or a link, is refused, since whoever
// holds it could read or swap the dragged builds.
void makePrivate(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    const QByteArray path = QFile::encodeName(folder);
    const QString cannotMake
        = QStringLiteral("Cannot make the folder “%1” for dragged builds.").arg(shown);
    if (!QDir().mkpath(QFileInfo(folder).absolutePath())
        || (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST))
        throw FileError(cannotMake);
    struct stat info
    {
    };
    if (::lstat(path.constData(), &info) != 0)
        throw FileError(cannotMake);
    // A file in the folder's place is in the way; a link there could lead anywhere.
    if (!S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode))
        throw FileError(cannotMake);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0))
        throw FileError(QStringLiteral("Cannot use the folder “%1” for dragged builds. It is not "
                                       "a folder of the user's own.")
                            .arg(shown));
}

} // namespace

QString DragFile::make(const QString &folder, const QString &scriptPath, const Run &run,
    const QString &mesh, const QTimeZone &timeZone)
{
    QFile source(mesh);
    if (!QFileInfo(mesh).isFile() || !source.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot drag the build because its mesh “%1” cannot be "
                                       "read.")
                            .arg(QDir::toNativeSeparators(mesh)));
    makePrivate(folder);
    QFile target;
    const QString path = reserve(target, folder, RunDrag::fileName(scriptPath, run, timeZone));
    bool copied = true;
    while (copied && !source.atEnd()) {
        const QByteArray bytes = source.read(chunk);
        copied = !bytes.isEmpty() && target.write(bytes) == bytes.size();
    }
    copied = copied && target.flush();
    if (!copied) {
        const QString reason
            = target.error() != QFileDevice::NoError ? target.errorString() : source.errorString();
        target.close();
        target.remove();
        throw FileError(QStringLiteral("Cannot copy the mesh of the dragged build to “%1”. %2.")
                            .arg(QDir::toNativeSeparators(path), reason));
    }
    return path;
}

void DragFile::prune(const QString &folder, const QDateTime &now)
{
    const QDateTime before = now.addSecs(-keepSeconds);
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (files.hasNext()) {
        const QFileInfo file = files.nextFileInfo();
        if (file.isSymLink() || !file.isFile() || file.lastModified() >= before)
            continue;
        QFile::remove(file.filePath());
    }
}
