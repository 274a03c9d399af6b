#pragma once

#include "WexaCore/Library/RenamedScript.h"
#include "WexaCore/Library/Run.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Support/TemporarySweep.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace RunIndex {
struct Contents;
}

// The build history on disk. Under `root`, one history folder per script (named by key()) holds
// "index.json", the script's runs newest first, one folder per run, named by the run's id in
// upper case, with "mesh.stl", and "thumb.png" and "colours.bin" when the build has them, and
// "values", the files that keep the builds' long values once for each content (HistoryValues):
// a record names its long values by reference, so the index stays small whatever the values.
//
// The store keeps nothing in memory; every call reads its files afresh. Calls may come from any
// thread and from several processes: the writers of one history folder take turns through a
// HistoryLock, and each change reads, changes and writes the index while holding it, so no
// update is lost. Readers take no lock; every file is replaced in one step.
//
// An index that cannot be read whole is never replaced: before the first change after such a
// read it is renamed beside itself ("index.broken.json", then "index.broken-2.json", …), and the
// records that could be read go on in a new index. An index that is not a regular file, or is
// larger than RunIndex::maxFile, is not read at all: it lists as no runs, every change throws
// RunStoreError, and the file is left where it is.
class RunStore
{
public:
    // How old a leftover of a killed write must be before sweep() removes it.
    static constexpr qint64 sweepGraceSeconds = TemporarySweep::graceSeconds;

    explicit RunStore(QString root);
    // The store in the user's data folder: "Tolvan/runs" under the XDG data home.
    static RunStore defaultStore();

    const QString &root() const { return m_root; }

    // The name of a script's history folder: the file-name form of its display name and file
    // stem, "-", and 8 hexadecimal digits of the SHA-256 of the path exactly as given.
    static QString key(const QString &scriptPath);

    // The script's runs, newest first; records that cannot be read are left out. Never fails.
    // Long values are listed as their references (Run::storedValues), so listing costs the same
    // whatever the values.
    QList<Run> list(const QString &scriptPath) const;
    // The run's values, read back whole: what restoring, exporting or rebuilding the run sets.
    // A value whose file is missing or damaged is left out, with a sentence naming it and the
    // file appended to `problems`; the others, and the history, are untouched. Never throws.
    ParamValues values(const Run &run, QStringList *problems = nullptr) const;
    // The same without reading a file: nothing unless every long value is one this process
    // kept or read back lately (StoredValue::known), which is then at hand at once.
    static std::optional<ParamValues> valuesInMemory(const Run &run);

    // Local paths of a run's files; the files need not exist.
    QString stlURL(const Run &run) const;
    QString thumbnailURL(const Run &run) const;
    QString coloursURL(const Run &run) const;

    // Writes the run's files, then puts its record first in the index, replacing a record of the
    // same id; its long values go to the history's value files. Throws FileError or
    // RunStoreError; a run refused for a value JSON cannot hold, or one too long for a file of
    // its own, leaves nothing behind, and a failed save never shows in the history.
    void save(const Run &run, const QByteArray &stl, const std::optional<QByteArray> &thumbnail,
        const std::optional<MeshColours> &colours) const;
    // The same, for a mesh that is already a binary STL file (OpenSCAD's output): the file is
    // moved into the run's folder, or copied and removed when it lies on another file system, so
    // a large mesh is not written a second time.
    void adopt(const Run &run, const QString &stlFile, const std::optional<QByteArray> &thumbnail,
        const std::optional<MeshColours> &colours) const;
    // Replaces the records with the run's id; never adds one. Throws.
    void update(const Run &run) const;
    // Removes the run's folder (a failure there is ignored) and its record, and the value files
    // no record names any more; a stack left with one member dissolves. Throws.
    void remove(const Run &run) const;
    // Removes, beyond the first `keep`, the runs that have no exports, are not pinned and have
    // no stack. Throws; folders removed before a failure stay removed.
    void prune(const QString &scriptPath, int keep) const;
    // Replaces the thumbnail; the run's folder must exist. Throws.
    void setThumbnail(const Run &run, const QByteArray &png) const;
    // Writes the colour file, creating the run's folder when missing. Throws.
    void setColours(const MeshColours &colours, const Run &run) const;
    // The run's colours for a mesh of `triangles`; nullopt when the file is missing or does not
    // decode for that count.
    std::optional<MeshColours> colours(const Run &run, qint64 triangles) const;
    // Writes the script's index from `runs`, sorted newest first. Throws.
    void write(const QString &scriptPath, const QList<Run> &runs) const;

    // Drops `moving` onto `target`: both end in one stack, bringing along the stacks they were
    // in; the target's stack id and name win. Runs of different scripts, or one run onto itself,
    // change nothing and give the target's stack; a run missing from the index gives nullopt.
    // Throws when the index cannot be written.
    std::optional<QUuid> stack(const Run &moving, const Run &target) const;
    // Takes the run out of its stack; a stack left with one member dissolves. Throws.
    void unstack(const Run &run) const;
    // Names every member of the stack, by the rule of BuildName; a blank name clears it. Throws.
    void renameStack(const QUuid &stack, const QString &scriptPath, const QString &typed) const;
    // The next three change one field of the stored record under the history's lock; of `run`
    // only the id and the script path count, so a copy read before another writer changed the
    // record never puts its stale fields back. A run no longer stored changes nothing.
    // Names the build by the rule of BuildName; a blank name clears it. Throws.
    void rename(const Run &run, const QString &typed) const;
    // Sets the note, trimmed at both ends; a blank note clears it. Throws.
    void setNote(const Run &run, const QString &typed) const;
    // Pins the build, which keeps it from pruning, or unpins it. Throws.
    void setPinned(const Run &run, bool pinned) const;
    // Appends the record to the exports the store holds for the run, so a change another writer
    // made to the record meanwhile is kept. A run missing from the index gets nothing. Throws.
    void addExport(const Run &run, const ExportRecord &record) const;
    // Moves a script's history to the key of its new path and points its records there. False
    // when there is nothing to move, the new key is taken, or the move failed (the history is
    // put back when it can be). Never throws.
    bool moveHistory(const QString &from, const QString &to) const;

    // Moves the folder `fromFolder` to `toFolder` by `moveFolder`, which says whether it moved
    // it, and the histories of the scripts in it along with it, as moveHistory() moves one. The
    // move is recorded in the store's root before the folder moves, and the record goes once
    // every history has followed, so a move killed at any step is completed by the next
    // finishMoves(): the histories follow a folder that is at its new place, and stay for one
    // that is not. False, with nothing changed, when `moveFolder` did not move the folder.
    // Throws FileError or RunStoreError, with nothing moved, when the move cannot be recorded; a
    // history that cannot follow at once (another writer holds it) follows at the next start.
    bool moveWithFolder(const QString &fromFolder, const QString &toFolder,
        const QList<RenamedScript> &scripts, const std::function<bool()> &moveFolder) const;
    // Completes the recorded moves whose writer was killed: each history follows its folder to
    // the new place, and records a kill left pointing at the old path point at the new one;
    // where the folder has not moved nothing does. A record that cannot be read is left as it
    // is. Quick when there is nothing recorded; sweep() calls it first, and a start that opens
    // a script before the sweep is done calls it before reading a history. Never throws.
    void finishMoves() const;

    // Completes the moves of histories that were killed (finishMoves()), then removes what
    // writes that were killed left behind, once older than sweepGraceSeconds: run folders and
    // value files that no index of their history names, and the temporary files of the store's
    // own writes. A history whose index cannot be read whole keeps its run folders and value
    // files, and a history whose writer holds it is left for a later sweep; nothing else is
    // touched. An index whose records hold long values themselves (written before they were kept
    // apart, perhaps past RunIndex::maxFile) is written again with the values kept in files.
    // Meant for the start, off the main thread. Never throws.
    void sweep() const;
    // The lock that the writers of the history folder named `key` take turns through.
    QString lockPathOfKey(const QString &key) const;

private:
    void store(const Run &run, const std::function<void(const QString &)> &placeMesh,
        const std::optional<QByteArray> &thumbnail,
        const std::optional<MeshColours> &colours) const;
    QString historyFolder(const QString &scriptPath) const;
    QString indexPath(const QString &scriptPath) const;
    QString lockPath(const QString &scriptPath) const;
    QString runFolder(const Run &run) const;
    // Changes the stored record of the run under the history's lock, from the index as it is on
    // disk so other writers' changes are kept; writes only when `change` says it changed it.
    void changeRecord(const Run &run, const std::function<bool(Run &)> &change) const;
    // moveHistory() with both histories' locks held; throws what a write throws.
    bool moveHeld(const QString &from, const QString &to) const;
    // Brings one script's history of a moved folder to its new key: moved when it is still at
    // the old one, its records pointed at the new path. False when that could not be done now.
    bool settleMove(const QString &from, const QString &to) const;
    // The lock that moves of folders with their histories, and their completion, take turns
    // through.
    QString movesLockPath() const;
    // Writes `runs` as the index of the folder, their long values kept in files first, and
    // removes the files only records of `read` left out named. When what was `read` there was
    // damaged, the file is set aside first; when that fails, or the index was refused, nothing is
    // written and RunStoreError is thrown.
    void commit(const QString &folder, const RunIndex::Contents &read, QList<Run> runs) const;

    QString m_root;
};
