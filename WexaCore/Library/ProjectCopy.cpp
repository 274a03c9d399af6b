#include "WexaCore/Library/ProjectCopy.h"

#include "WexaCore/Library/NoReplaceMove.h"
#include "WexaCore/Library/ProjectName.h"
#include "WexaCore/Library/TreeCopy.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Scripts/SideFileSweep.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/TemporarySweep.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

namespace ProjectCopy {

namespace {

bool isScad(const QString &name)
{
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    return point > 0 && name.mid(point + 1).toLower() == QLatin1String("scad");
}

// What the copy takes from the top level of the project folder.
bool takes(const QFileInfo &item)
{
    const QString name = item.fileName();
    if (name == QLatin1String("exports") || name == QLatin1String("pics"))
        return false;
    if (name == QLatin1String("src") || name == QLatin1String("docs")
        || name == QLatin1String(".claude"))
        return true;
    return !(item.isDir() && !item.isSymLink());
}

// The scripts of a src folder, as the library lists them: its .scad items that are not hidden.
QStringList scriptsIn(const QString &src)
{
    QStringList scripts;
    for (const QString &name :
        QDir(src).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (isScad(name))
            scripts.append(name);
    }
    return scripts;
}

// What our own writers leave in a project when they are killed, none of it the user's: the
// temporary files of atomic writes anywhere, and beside the scripts in src what the parse check
// and the plate builds make.
std::function<bool(const QString &)> leftovers(const QString &root)
{
    const QString src = root + QStringLiteral("/src");
    return [src, scripts = scriptsIn(src)](const QString &path) {
        const QFileInfo item(path);
        const QString name = item.fileName();
        if (AtomicFile::temporaryTarget(name))
            return true;
        return item.path() == src
            && std::any_of(scripts.cbegin(), scripts.cend(),
                [&name](const QString &script) { return SideFileSweep::isLeftover(script, name); });
    };
}

// The name of a staging folder: ".", the copy's name, "-copy-" and eight digits of lower-case
// hexadecimal, the start of a fresh UUID.
const QRegularExpression &stagingName()
{
    static const QRegularExpression name(QStringLiteral("\\A\\.(.+)-copy-[0-9a-f]{8}\\z"));
    return name;
}

bool isStagingName(const QString &name)
{
    const QRegularExpressionMatch match = stagingName().match(name);
    if (!match.hasMatch())
        return false;
    try {
        return ProjectName::validate(match.captured(1)) == match.captured(1);
    } catch (const ModelError &) {
        return false;
    }
}

// Whether the folder and everything in it (links not followed) last changed before `limit`: a
// copy under way writes into it all the time.
bool untouchedSince(const QString &folder, const QDateTime &limit)
{
    const auto before = [&limit](const QString &path) {
        struct stat info
        {
        };
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0
            && QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec) < limit;
    };
    if (!before(folder))
        return false;
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        if (!before(walk.next()))
            return false;
    }
    return true;
}

// Fills the staging folder and returns the chosen script's file name.
QString assemble(const QString &root, const QString &staging)
{
    const QFileInfo src(root + QStringLiteral("/src"));
    if (src.isSymLink())
        throw ModelError::refused(
            QStringLiteral("The src folder of %1 is a symbolic link, so a copy could not be "
                           "changed apart from it. Copy the folder it points to instead.")
                .arg(QFileInfo(root).fileName()));
    const QFileInfoList items = QDir(root).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    if (items.isEmpty() && !QFileInfo(root).isReadable())
        throw FileError(QStringLiteral("Cannot list the folder “%1”.").arg(root));
    const std::function<bool(const QString &)> skip = leftovers(root);
    for (const QFileInfo &item : items) {
        if (takes(item) && !skip(item.filePath()))
            TreeCopy::copy(item.filePath(), staging + QLatin1Char('/') + item.fileName(), skip);
    }

    const QString copiedSrc = staging + QStringLiteral("/src");
    if (!QFileInfo(copiedSrc).isDir())
        throw FileError(
            QStringLiteral("Cannot list the folder “%1”. It does not exist.").arg(src.filePath()));
    QStringList scripts = scriptsIn(copiedSrc);
    if (scripts.isEmpty())
        throw ModelError::refused(
            QStringLiteral("%1 has no .scad file in src, so there is nothing to copy.")
                .arg(QFileInfo(root).fileName()));
    std::sort(scripts.begin(), scripts.end(), [](const QString &a, const QString &b) {
        const bool aMain = a == QLatin1String("main.scad");
        const bool bMain = b == QLatin1String("main.scad");
        if (aMain != bMain)
            return aMain;
        const QList<uint> left = a.toUcs4();
        const QList<uint> right = b.toUcs4();
        return std::lexicographical_compare(
            left.cbegin(), left.cend(), right.cbegin(), right.cend());
    });

    for (const QString &name : std::as_const(scripts)) {
        const QString script = copiedSrc + QLatin1Char('/') + name;
        ScriptSettings settings = ScriptSettings::read(script).settings;
        settings.editable = true;
        // A values file that was a link is the copy's own now: replace the link, never write
        // through it into the source; so is the folder of its long values, read above.
        const QString valuesFile = ScriptSettings::url(script);
        if (QFileInfo(valuesFile).isSymLink())
            QFile::remove(valuesFile);
        const QString storedFolder = ScriptSettings::storedFolder(script);
        if (QFileInfo(storedFolder).isSymLink())
            QFile::remove(storedFolder);
        settings.write(script);
    }
    return scripts.first();
}

} // namespace

std::optional<QString> projectRoot(const QString &path)
{
    const QFileInfo info(path);
    const QString parent = info.path();
    if (QFileInfo(parent).fileName() == QLatin1String("src"))
        return QFileInfo(parent).path();
    if (info.isDir())
        return path;
    return std::nullopt;
}

QString duplicate(const QString &source, const QString &typed, const QString &folder)
{
    const QString name = ProjectName::validate(typed);
    const std::optional<QString> found = projectRoot(source);
    if (!found)
        throw ModelError::refused(
            QStringLiteral("%1 is not in a project folder, so there is nothing to copy.")
                .arg(QFileInfo(source).fileName()));
    const QString root = *found;
    if (!QFileInfo::exists(root))
        throw ModelError::refused(QStringLiteral("%1 is not there any more.").arg(root));
    const QString destination = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QFileInfo(destination).isDir())
        throw ModelError::refused(
            QStringLiteral("%1 is not a folder that exists. Pick one that does.").arg(destination));
    const QString target = destination + QLatin1Char('/') + name;
    const QString taken = QStringLiteral("A project called %1 is already in %2. Pick another name.")
                              .arg(name, QFileInfo(destination).fileName());
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        throw ModelError::refused(taken);

    // Named as isStagingName() knows, so what a killed copy leaves is swept at the next start.
    const QString staging = destination + QStringLiteral("/.") + name + QStringLiteral("-copy-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    if (!QDir().mkdir(staging))
        throw FileError(QStringLiteral("Cannot create the folder “%1”.").arg(staging));
    const auto discard = [&staging] { QDir(staging).removeRecursively(); };
    QString chosen;
    try {
        chosen = assemble(root, staging);
    } catch (...) {
        discard();
        throw;
    }
    const NoReplaceMove::Outcome outcome = NoReplaceMove::move(staging, target);
    if (outcome.result != NoReplaceMove::Result::moved) {
        discard();
        if (outcome.result == NoReplaceMove::Result::targetExists)
            throw ModelError::refused(taken);
        throw FileError(
            QStringLiteral("Cannot move the copy to “%1”. %2.").arg(target, outcome.reason));
    }
    return target + QStringLiteral("/src/") + chosen;
}

QStringList sweep(const QStringList &folders, const QDateTime &now)
{
    const QDateTime limit = now.addSecs(-TemporarySweep::graceSeconds);
    QStringList removed;
    for (const QString &folder : folders) {
        const QFileInfoList entries = QDir(folder).entryInfoList(
            {QStringLiteral(".*-copy-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (entry.isSymLink() || !isStagingName(entry.fileName())
                || !untouchedSince(entry.filePath(), limit))
                continue;
            if (QDir(entry.filePath()).removeRecursively())
                removed.append(entry.filePath());
        }
    }
    return removed;
}

} // namespace ProjectCopy
