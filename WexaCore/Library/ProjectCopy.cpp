#include "WexaCore/Library/ProjectCopy.h"

#include "WexaCore/Library/NoReplaceMove.h"
#include "WexaCore/Library/ProjectName.h"
#include "WexaCore/Library/TreeCopy.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/ModelError.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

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
    for (const QFileInfo &item : items) {
        if (takes(item))
            TreeCopy::copy(item.filePath(), staging + QLatin1Char('/') + item.fileName());
    }

    const QString copiedSrc = staging + QStringLiteral("/src");
    if (!QFileInfo(copiedSrc).isDir())
        throw FileError(
            QStringLiteral("Cannot list the folder “%1”. It does not exist.").arg(src.filePath()));
    QStringList scripts;
    for (const QString &name : QDir(copiedSrc).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (isScad(name))
            scripts.append(name);
    }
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

    const QString staging = destination + QStringLiteral("/.") + name + QStringLiteral("-copy-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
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

} // namespace ProjectCopy
