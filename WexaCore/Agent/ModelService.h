#pragma once

#include "WexaCore/Agent/ModelDetail.h"
#include "WexaCore/Agent/ModelSummary.h"
#include "WexaCore/Agent/ReplaceResult.h"
#include "WexaCore/Library/ScriptEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The library's scripts as files, for the agent: listing with parameter counts, one script's
// tabs and parameters, its text with a size limit, a rewrite with a diff and a kept copy of the
// old text, a move to the trash, and the turn of a path the agent gave into a library script or
// a refusal. A plain value; every call reads the disk afresh and blocks on it, so callers on
// the main thread run the calls off it. Every failure is a ModelError.
class ModelService
{
public:
    // Where deleted scripts go: the desktop's trash, or a folder of our choosing.
    struct TrashTarget
    {
        // Nothing means the desktop's trash.
        std::optional<QString> folder;

        static TrashTarget desktop() { return {}; }
        static TrashTarget into(QString folder) { return {std::move(folder)}; }

        friend bool operator==(const TrashTarget &, const TrashTarget &) = default;
    };

    // The largest script the text tools read, in bytes.
    static constexpr qint64 textCap = 2'097'152;
    // The most lines either side of a whole rewrite may have.
    static constexpr qsizetype lineCap = 1200;

    ModelService(QStringList folders, QStringList imported, QString versions, TrashTarget trash);

    const QStringList &folders() const { return m_folders; }
    const QStringList &imported() const { return m_imported; }
    const QString &versions() const { return m_versions; }
    const TrashTarget &trashTarget() const { return m_trash; }

    // The library's scripts in the library's order, each with whether its file exists.
    QList<ScriptEntry> entries() const;
    // One summary per entry, in that order. Never throws.
    QList<ModelSummary> list() const;
    ModelDetail inspect(const QString &path) const;
    // The file's text, read as the window opens a script (a regular file only, never blocking);
    // throws gone when nothing is there and unreadable, saying what is wrong, for a file over
    // textCap, a folder, a FIFO or a device, a loop of links, or one not UTF-8.
    QString text(const QString &file) const;
    // The library's own spelling of the script the path names, compared by real path. Throws
    // notInLibrary for any other path, unreadable for a script that is a loop of links, and gone
    // for one no longer there.
    QString resolve(const QString &path) const;
    ReplaceResult replace(const QString &path, const QString &newText, bool apply) const;
    // Keeps a copy of the script's current text in the versions folder; answers its path.
    QString snapshot(const QString &path) const;
    // Moves the script to the trash target, never deleting it; answers where it went.
    QString trash(const QString &path) const;

    friend bool operator==(const ModelService &, const ModelService &) = default;

private:
    QString keepVersion(const QString &script, const QString &oldText) const;

    QStringList m_folders;
    QStringList m_imported;
    QString m_versions;
    TrashTarget m_trash;
};
