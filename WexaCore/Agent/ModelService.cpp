/*
 * Works on library scripts as files. The methods that take a path from the agent first resolve it
 * to a library entry, so a path outside the library is refused before anything is read, written or
 * moved. Text is read in one place, which turns read failures into ModelErrors. A rewrite goes
 * through diff, kept copy and write in that order. The object holds only its settings, so each
 * call sees the library as it is on disk at that time.
 */
#include "WexaCore/Agent/ModelService.h"

#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Scripts/TextDiff.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

namespace {

// Counts line feeds plus one, so an empty text has 1 line and "a\n" has 2.
qsizetype lineCount(const QString &text)
{
    return text.count(QLatin1Char('\n')) + 1;
}

// "<stem>.<extension>", then "<stem>-2.<extension>", "<stem>-3.<extension>", … in the folder:
// the first name no file has.
QString freeName(const QString &folder, const QString &stem, const QString &extension)
{
    QString candidate = folder + QLatin1Char('/') + stem + extension;
    // The check for a link is needed because exists() follows links and answers false for one
    // whose target is gone. With "gear.scad" and "gear-2.scad" taken, the answer is "gear-3.scad".
    // The extension is given with its dot.
    for (int counter = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink();
         ++counter)
        candidate = folder + QLatin1Char('/') + stem + QLatin1Char('-') + QString::number(counter)
            + extension;
    return candidate;
}

ModelSummary summaryOf(const QString &path, bool exists, const ScriptSchema &schema)
{
    return ModelSummary {path, ExportNamer::displayName(path), Library::project(path).name, exists,
        schema.parameters.size()};
}

} // namespace

ModelService::ModelService(
    QStringList folders, QStringList imported, QString versions, TrashTarget trash)
    : m_folders(std::move(folders))
    , m_imported(std::move(imported))
    , m_versions(std::move(versions))
    , m_trash(std::move(trash))
{ }

QList<ScriptEntry> ModelService::entries() const
{
    return Library::entries(m_folders, m_imported);
}

QList<ModelSummary> ModelService::list() const
{
    QList<ModelSummary> result;
    for (const ScriptEntry &entry : entries()) {
        // Made anew for each entry, so a script that fails to read or parse cannot show the count
        // of the one before it.
        ScriptSchema schema;
        try {
            schema = ScadParser::parse(text(entry.path));
        } catch (const TolvanError &) {
            // Listed all the same, with no parameters.
        }
        result.append(summaryOf(entry.path, entry.exists, schema));
    }
    return result;
}

ModelDetail ModelService::inspect(const QString &path) const
{
    const QString script = resolve(path);
    const ScriptSchema schema = ScadParser::parse(text(script));
    // The file counts as existing here because resolve throws for an entry that does not.
    return ModelDetail {summaryOf(script, true, schema), schema.tabs, schema.parameters};
}

QString ModelService::text(const QString &file) const
{
    try {
        QString decoded = SourceFile::read(file, textCap);
        // The agent reads and writes the text without the byte-order mark the window keeps.
        if (decoded.startsWith(QChar(0xfeff)))
            decoded.remove(0, 1);
        return decoded;
    } catch (const SourceFile::Failure &failure) {
        // Only a missing file becomes gone; other read failures keep their reason in the message.
        if (failure.kind() == SourceFile::Failure::Kind::missing)
            throw ModelError::gone(file);
        throw ModelError::unreadable(file, failure.reason());
    }
}

// Compares identities rather than spellings, so another path to the same file still finds its
// entry. The first match decides, and errors name the path as the agent gave it.
QString ModelService::resolve(const QString &path) const
{
    const QString key = Library::identity(path);
    for (const ScriptEntry &entry : entries()) {
        if (Library::identity(entry.path) != key)
            continue;
        if (!entry.exists) {
            // A loop of symbolic links is there but names no file: said as the window says it.
            const RegularFile::Read probe = RegularFile::read(entry.path, 0);
            if (probe.error == ELOOP)
                throw ModelError::unreadable(path, RegularFile::problem(probe, 0));
            throw ModelError::gone(path);
        }
        return entry.path;
    }
    throw ModelError::notInLibrary(path);
}

ReplaceResult ModelService::replace(const QString &path, const QString &newText, bool apply) const
{
    const QString script = resolve(path);
    const QString oldText = text(script);
    const qsizetype before = lineCount(oldText);
    const qsizetype after = lineCount(newText);
    // Both sides are checked before the diff is made. A text with 1200 line feeds counts as 1201
    // lines and is refused.
    if (before > lineCap || after > lineCap)
        throw ModelError::refused(QStringLiteral("Too long to replace whole: ")
            + QString::number(before) + QStringLiteral(" lines now, ") + QString::number(after)
            + QStringLiteral(" after, cap is ") + QString::number(lineCap)
            + QStringLiteral(". Change less at a time."));
    const QString diff = TextDiff::unified(oldText, newText);
    // An empty diff means there is nothing to change, so even with apply set no copy is kept and
    // no file is written. Without apply the caller gets the diff as a preview.
    if (diff.isEmpty() || !apply)
        return ReplaceResult {script, false, diff, std::nullopt};
    // The old text is kept before the script is touched: if this throws, the script stays as it
    // was, and if the write below fails, the copy remains.
    const QString backup = keepVersion(script, oldText);
    try {
        AtomicFile::write(script, newText.toUtf8());
    } catch (const TolvanError &failure) {
        throw ModelError::refused(QStringLiteral("Could not write ") + QFileInfo(script).fileName()
            + QStringLiteral(": ") + failure.message());
    }
    return ReplaceResult {script, true, diff, backup};
}

QString ModelService::snapshot(const QString &path) const
{
    const QString script = resolve(path);
    return keepVersion(script, text(script));
}

QString ModelService::keepVersion(const QString &script, const QString &oldText) const
{
    AtomicFile::makeFolder(m_versions);
    // Only the last suffix is dropped, so "gear.v2.scad" gives a name that begins with "gear.v2-".
    // Should the stamped name be taken, freeName adds a counter instead of replacing the earlier
    // copy.
    const QString stem = QFileInfo(script).completeBaseName() + QLatin1Char('-')
        + AgentTools::fileStamp(QDateTime::currentDateTimeUtc());
    const QString copy = freeName(m_versions, stem, QStringLiteral(".scad"));
    AtomicFile::write(copy, oldText.toUtf8());
    return copy;
}

QString ModelService::trash(const QString &path) const
{
    const QString script = resolve(path);
    if (!m_trash.folder) {
        QString placed;
        if (!QFile::moveToTrash(script, &placed))
            throw FileError(QStringLiteral("Cannot move ") + QFileInfo(script).fileName()
                + QStringLiteral(" to the Trash."));
        // When the desktop does not say where the file went, the answer is the script's old path.
        return placed.isEmpty() ? script : placed;
    }
    AtomicFile::makeFolder(*m_trash.folder);
    const QString target
        = freeName(*m_trash.folder, QFileInfo(script).completeBaseName(), QStringLiteral(".scad"));
    QFile file(script);
    // QFile's rename does not overwrite, so a file that takes the target name in the meantime
    // makes this fail and the script stays in place.
    if (!file.rename(target))
        throw FileError(QStringLiteral("Cannot move ") + QFileInfo(script).fileName()
            + QStringLiteral(" to ") + *m_trash.folder + QStringLiteral(". ") + file.errorString()
            + QLatin1Char('.'));
    return target;
}
