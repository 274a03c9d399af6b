#pragma once

#include "App/Studio/ExportItem.h"

#include "WexaCore/Library/Run.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>

class BatchModel;
class BuildsModel;
class RunStore;
class ScriptModel;
class ScriptParameters;

// What the history strip does with the kept builds of the open script: which it lists, their
// exported files, their changed values, stepping along them, and pinning, noting, naming,
// stacking and deleting them. The builds themselves are BuildsModel's; a change is made in the
// run store and the history listed again into them.
//
// Every change of the kept builds is made on the pool, since the history's index is read, changed
// and written again whole (tens of milliseconds at a few thousand builds), and the history is
// listed again there once the last change asked for has ended. The store changes the one field
// in the record it holds, so what another writer changed in the record since it was listed here
// stays. A change the store refuses leaves the build as it was and is not reported: the strip
// shows what the store really holds. Main thread only.
class BuildHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool exportedOnly READ exportedOnly WRITE setExportedOnly NOTIFY exportedOnlyChanged)

public:
    BuildHistory(BuildsModel &builds, const ScriptModel &script, const ScriptParameters &parameters,
        const BatchModel &batches, const RunStore &store, QObject *parent = nullptr);

    // --- What the strip lists
    // The strip lists only builds with an export; not kept between launches.
    bool exportedOnly() const { return m_exportedOnly; }
    void setExportedOnly(bool on);
    // The builds the strip lists, newest first.
    QList<Run> visibleRuns() const;
    // Every export of every kept build, whatever the strip lists, newest first; equal dates
    // keep the order of the builds and of their records. A file written from several builds at
    // once (a stack's 3MF) is one export, under the newest of them.
    QList<ExportItem> exportItems() const;
    // One line "name = value" per value of the build that the script's present defaults lack or
    // differ from, by name; empty for a build of the defaults.
    QStringList changes(const Run &run) const;
    // The file the viewer selects for the build: its latest export, else its stored mesh, which
    // need not exist. Showing it is the view's job.
    QString revealPath(const Run &run) const;
    // Shows the build `offset` places further along the strip (+1 older), clamped to its ends;
    // the newest listed when the shown build is not listed. Nothing while a batch runs.
    void step(int offset);

    // --- Changing the kept builds
    // Deletes the build; when it was shown, the newest kept build is shown instead (also one the
    // strip hides), or an empty stage with the status left as it is.
    void remove(const Run &run);
    // Takes every kept build out of the stack.
    void dissolveStack(const QUuid &stack);
    // Names the stack of the open script; a blank name clears it.
    void renameStack(const QUuid &stack, const QString &typed);
    // Names the shown build; a blank name shows its time again. Asking for the name is the
    // view's job.
    void renameCurrent(const QString &typed);
    // Names a kept build; a blank name shows its time again.
    void rename(const Run &run, const QString &typed);
    // Puts a kept build into the stack of another of the same script.
    void stack(const Run &run, const Run &onto);
    // Takes a kept build out of its stack.
    void unstack(const Run &run);
    // Pins a kept build, so pruning keeps it, or unpins it.
    void setPinned(const Run &run, bool pinned);
    // Notes a kept build; a blank note clears it.
    void setNote(const Run &run, const QString &typed);
    // Adds each export record to its build, so a change another writer made to the record stays;
    // one the store refuses is left out. Ends once they are stored.
    QCoro::Task<> addExports(const QList<ExportItem> &exports);

Q_SIGNALS:
    void exportedOnlyChanged();

private:
    // Makes a change of the kept builds on the pool, then lists the history again once no other
    // change is under way, and runs `then` after that listing.
    QCoro::Task<> changeHistory(
        std::function<void(const RunStore &)> change, std::function<void()> then = {});

    BuildsModel &m_builds;
    const ScriptModel &m_script;
    const ScriptParameters &m_parameters;
    const BatchModel &m_batches;
    const RunStore &m_store;
    bool m_exportedOnly = false;
    // The changes of the kept builds under way, and what waits for the listing after them.
    int m_historyChanges = 0;
    QList<std::function<void()>> m_afterListing;
};
