#include "WexaCore/Scripts/SideFileSweep.h"

#include "WexaCore/Scripts/SideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace SideFileSweep {

namespace {

// The name of a file beside the script without its folder.
QString sideName(const QString &scriptName, const QString &extension)
{
    return QFileInfo(SideFile::besideScript(scriptName, extension)).fileName();
}

QRegularExpression patternFor(const QString &scriptName)
{
    // mkostemp and QTemporaryFile fill their six placeholders with letters and digits. Six
    // letters of one case are left alone: they may be a word a user chose ("backup").
    const QString random = QStringLiteral("(?![a-z]{6})(?![A-Z]{6})[A-Za-z0-9]{6}");
    const QString uuid
        = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    const QString base = QRegularExpression::escape(QFileInfo(scriptName).completeBaseName());
    const QString parseCopy
        = QStringLiteral("\\.") + base + QStringLiteral("\\.parsecheck-") + uuid;
    const QStringList alternatives = {
        // Atomic writes: ".<target>.XXXXXX" beside the script, its values file and parameter sets.
        QStringLiteral("\\.") + QRegularExpression::escape(scriptName) + QStringLiteral("\\.")
            + random,
        QStringLiteral("\\.")
            + QRegularExpression::escape(sideName(scriptName, QStringLiteral("values.json")))
            + QStringLiteral("\\.") + random,
        QStringLiteral("\\.")
            + QRegularExpression::escape(sideName(scriptName, QStringLiteral("json")))
            + QStringLiteral("\\.") + random,
        // The parse check's copy, its echo output, and the atomic write of the copy.
        parseCopy + QStringLiteral("\\.(scad|txt)"),
        QStringLiteral("\\.") + parseCopy + QStringLiteral("\\.scad\\.") + random,
        // A plate build's wrapper.
        QStringLiteral("\\.") + base + QStringLiteral("-plate-[0-9]+-") + random
            + QStringLiteral("\\.scad"),
    };
    return QRegularExpression(
        QStringLiteral("\\A(?:") + alternatives.join(QLatin1Char('|')) + QStringLiteral(")\\z"));
}

} // namespace

QStringList sweep(const QString &scriptPath, const QDateTime &now)
{
    const QFileInfo script(scriptPath);
    const QRegularExpression ours = patternFor(script.fileName());
    QStringList removed;
    const QDir folder(script.absolutePath());
    const QStringList hidden = folder.entryList(
        {QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : hidden) {
        if (!ours.match(name).hasMatch())
            continue;
        const QFileInfo file(folder.filePath(name));
        if (file.isSymLink() || !file.isFile())
            continue;
        if (file.lastModified().secsTo(now) < graceSeconds)
            continue;
        if (QFile::remove(file.filePath()))
            removed.append(name);
    }
    return removed;
}

} // namespace SideFileSweep
