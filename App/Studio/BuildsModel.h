#pragma once

#include "App/Studio/ExportItem.h"
#include "App/Studio/StudioKey.h"
#include "App/Studio/StudioStatus.h"

#include "WexaCore/Builds/BuildTimer.h"
#include "WexaCore/Library/ParamImport.h"
#include "WexaCore/Library/Run.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

struct MeshBuild;
class RunStore;
class Studio;

// The builds of the open script: building it (or showing a kept build that stands for the
// request), the live preview, the kept runs, the one shown with its mesh and colours read off the
// main thread, the preview switch, Quick Look, the status and the log. Main thread only; the mesh
// and colours are immutable and shared by pointer. OpenSCAD runs as a child process; reading its
// output, drawing the thumbnail and storing the run go to the thread pool.
class BuildsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Run> runs READ runs NOTIFY runsChanged)
    Q_PROPERTY(std::optional<Run> currentRun READ currentRun NOTIFY currentRunChanged)
    Q_PROPERTY(std::optional<QUuid> quickLook READ quickLook NOTIFY quickLookChanged)
    Q_PROPERTY(bool quickLookLoading READ quickLookLoading NOTIFY quickLookChanged)
    Q_PROPERTY(qint64 meshRevision READ meshRevision NOTIFY meshRevisionChanged)
    Q_PROPERTY(qint64 coloursRevision READ coloursRevision NOTIFY coloursRevisionChanged)
    Q_PROPERTY(StudioStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString log READ log NOTIFY logChanged)
    Q_PROPERTY(bool previewing READ previewing NOTIFY previewingChanged)
    Q_PROPERTY(std::optional<QString> plateProgress READ plateProgress NOTIFY plateProgressChanged)
    Q_PROPERTY(bool exportedOnly READ exportedOnly WRITE setExportedOnly NOTIFY exportedOnlyChanged)

public:
    using Status = StudioStatus;

    // The pause after the last value change before the live preview builds.
    static constexpr int livePreviewDelayMs = 250;
    // Builds kept per script when the setting is absent or 0; a smaller setting keeps at least
    // historyFloor.
    static constexpr int historyDefault = 500;
    static constexpr int historyFloor = 10;

    explicit BuildsModel(Studio &studio);

    // The run a script opens on: among those of the wanted values (all when none are stored),
    // the newest one that is not imported, else the newest.
    static std::optional<Run> preferred(
        const QList<Run> &runs, const std::function<bool(const Run &)> &wanted);

    const QList<Run> &runs() const { return m_runs; }
    void setRuns(const QList<Run> &runs);
    const std::optional<Run> &currentRun() const { return m_currentRun; }
    void setCurrentRun(const std::optional<Run> &run);
    const Status &status() const { return m_status; }
    void setStatus(const Status &status);
    const QString &log() const { return m_log; }
    void setLog(const QString &log);
    // The shown build no longer matches the values or text, unless one is being made or opened.
    void markStale();
    // Shows a kept build: its values, its mesh and colours.
    void restore(const Run &run);
    // Stops the build, the live preview, the mesh read and the set import, so nothing of them is
    // applied.
    void stopBuilding();
    // Empties what belongs to the open script.
    void clear();

    bool previewing() const { return m_previewing; }
    void setPreviewing(bool on);

    // --- Building
    // Builds the open script with its current values, unless a kept build stands for them, which
    // is then shown instead (and `name` is not applied to it). `preview` none takes the preview
    // switch. Returns at once; the build runs in the build slot and replaces the one running.
    // Either way it overtakes a running batch.
    void build(
        std::optional<bool> preview = std::nullopt, std::optional<QString> name = std::nullopt);
    // The user's Build: the final piece, whatever the preview switch says, and nothing while a
    // batch runs, since the batch owns the builds until it ends.
    void buildFinal();
    // A final build as build(false) asks for it, resumed once the build task it started has
    // ended: finished, failed, or stopped by a newer request once its OpenSCAD has stopped. When
    // a kept build stands for the values, resumed once its mesh has been read; at once when
    // neither started. The build is the window's: nothing ends it for the waiting caller.
    QCoro::Task<> buildAndWait();
    // Builds a preview once the values have rested for livePreviewDelayMs, while the preview
    // switch is on, the text has no unsaved edits and no batch runs; a burst of changes gives one
    // preview.
    void scheduleLivePreview();
    // The values' pause is being waited for; when it ends, a preview is built if they still
    // differ from the shown build's.
    bool livePreviewPending() const { return m_previewTick.isActive(); }
    // The source key of a preview at the current facet setting ("<key>-fn24"), none for none.
    std::optional<QString> previewKey(const std::optional<QString> &source) const;
    // The facets of a preview: the "previewFacets" setting clamped to what a preview takes, the
    // default for 0 or none. The setting's one home, with historyLimit and the preview switch's
    // "previewQuality": the window reads and writes them here only, and is told of every change
    // of the first two, whoever made it, by previewFacetsChanged and historyLimitChanged.
    int previewFacets() const;
    // Stores the count as given; previewFacets() clamps it when it is read.
    void setPreviewFacets(int facets);
    // The current values differ from the shown build's (true when none is shown).
    bool valuesDirty() const;
    // Reads the open script's history again and points the shown run at its listed record.
    void reloadRuns();
    // The builds kept per script for a stored "historyLimit".
    static int historyKeep(std::optional<qint64> stored);
    // The builds kept per script for the "historyLimit" setting as it is.
    int historyLimit() const;
    void setHistoryLimit(int builds);
    const BuildTimer &buildTimer() const { return m_buildTimer; }
    // The build slot's task, begun or stopped. Builds and the plate rebuilds of exports share
    // the slot and go through these, so a plate's progress text never outlives its task.
    TaskSlot::Ticket beginBuildTask();
    void cancelBuildTask();
    // The progress of a plate rebuild ("Plate 2 of 3"), shown beside the status while it builds.
    const std::optional<QString> &plateProgress() const { return m_plateProgress; }
    void setPlateProgress(const std::optional<QString> &text);

    // --- The history strip
    // The strip lists only builds with an export; not kept between launches.
    bool exportedOnly() const { return m_exportedOnly; }
    void setExportedOnly(bool on);
    // The builds the strip lists, newest first.
    QList<Run> visibleRuns() const;
    // Every export of every kept build, whatever the strip lists, newest first; equal dates
    // keep the order of the builds and of their records.
    QList<ExportItem> exportItems() const;
    // One line "name = value" per value of the build that the script's present defaults lack or
    // differ from, by name; empty for a build of the defaults.
    QStringList changes(const Run &run) const;
    // The file the viewer selects for the build: its latest export, else its stored mesh, which
    // need not exist. Showing it is the view's job.
    QString revealPath(const Run &run) const;
    // Deletes the build; when it was shown, the newest kept build is shown instead (also one the
    // strip hides), or an empty stage with the status left as it is.
    void remove(const Run &run);
    // Takes every kept build out of the stack.
    void dissolveStack(const QUuid &stack);
    // Names the stack of the open script; a blank name clears it.
    void renameStack(const QUuid &stack, const QString &typed);
    // Shows the build `offset` places further along the strip (+1 older), clamped to its ends;
    // the newest listed when the shown build is not listed. Nothing while a batch runs.
    void step(int offset);
    // Names the shown build; a blank name shows its time again. Asking for the name is the
    // view's job.
    void renameCurrent(const QString &typed);
    // Names a kept build; a blank name shows its time again.
    void rename(const Run &run, const QString &typed);
    // Puts a kept build into the stack of another of the same script.
    void stack(const Run &run, const Run &onto);
    // Takes a kept build out of its stack.
    void unstack(const Run &run);

    // --- Pins and notes
    // Every change of the kept builds above is made on the pool, since the history's index is
    // read, changed and written again whole (tens of milliseconds at a few thousand builds), and
    // the history is listed again there once the last change asked for has ended. A change the
    // store refuses leaves the build as it was.
    // Pins a kept build, so pruning keeps it, or unpins it.
    void setPinned(const Run &run, bool pinned);
    // Notes a kept build; a blank note clears it.
    void setNote(const Run &run, const QString &typed);
    // Adds each export record to its build, so a change another writer made to the record stays;
    // one the store refuses is left out. Ends once they are stored.
    QCoro::Task<> addExports(const QList<ExportItem> &exports);

    // --- Dragging builds out
    // The file that stands for a final build dragged out of the window: a copy of its stored
    // mesh in the environment's drag folder, made off the main thread. None for a preview or an
    // imported build, without a drag folder, or when the copy fails; the build can then still be
    // dropped on a card by its text (RunDrag::payload).
    QCoro::Task<std::optional<QString>> dragFile(Run run);
    // The kept build of the open script that the texts dropped on a card name; none for none.
    std::optional<Run> draggedRun(const QStringList &texts) const;

    // --- The mesh on the stage
    const std::shared_ptr<const StlMesh> &mesh() const { return m_mesh; }
    const std::optional<MeshColours> &colours() const { return m_colours; }
    qint64 meshRevision() const { return m_meshRevision; }
    qint64 coloursRevision() const { return m_coloursRevision; }
    void showMesh(std::shared_ptr<const StlMesh> mesh, std::optional<MeshColours> colours);
    // Paint applied on the stage: shown at once and kept with the shown build, whose thumbnail
    // is drawn again with it off the main thread.
    void commitColours(const MeshColours &colours);

    // --- Quick Look
    const std::optional<QUuid> &quickLook() const { return m_quickLook; }
    bool quickLookLoading() const { return m_quickLookLoading; }
    const std::shared_ptr<const StlMesh> &quickLookMesh() const { return m_quickLookMesh; }
    const std::optional<MeshColours> &quickLookColours() const { return m_quickLookColours; }
    std::optional<Run> quickLookRun() const;
    void openQuickLook(const Run &run);
    void closeQuickLook();
    // The window's own keys: Space opens and closes Quick Look, Esc closes it. True when used.
    bool handleKey(const StudioKey &key);

    // --- Saved parameter sets
    // Builds the script's saved parameter sets that lack a build of its present source, one after
    // the other at preview quality, each kept as an imported card; the first is shown when the
    // stage is empty and no build runs. Starts once the source key is known and returns at once;
    // replaces an import running. Quiet: no status, log, timing or usage event; a set that
    // cannot be built is left out.
    void importSets(const QString &script);
    // The open script's saved sets lacking a build of its source, as the import would build them.
    QList<ParamImport::Missing> missingSets() const;
    // An import waits for the source key or builds.
    bool importingSets() const;

    // --- Batches
    // Stops the build and the pending live preview, so a batch starting has OpenSCAD to itself.
    void yieldToBatch();
    // No OpenSCAD to build with: the status says so for the "openscadPath" setting, the log is
    // emptied.
    void reportMissingOpenSCAD();

Q_SIGNALS:
    void runsChanged();
    void currentRunChanged();
    void quickLookChanged();
    void meshRevisionChanged();
    void coloursRevisionChanged();
    // A kept build's thumbnail file was written again (after paint); its path.
    void thumbnailRenewed(const QString &file);
    void statusChanged();
    void logChanged();
    void previewingChanged();
    void previewFacetsChanged();
    void historyLimitChanged();
    void plateProgressChanged();
    void exportedOnlyChanged();
    // Opening Quick Look asks the window to take the keyboard focus from a text being edited.
    void textFocusReleaseWanted();

private:
    static inline const QString previewQualityKey = QStringLiteral("previewQuality");
    static inline const QString previewFacetsKey = QStringLiteral("previewFacets");
    static inline const QString historyLimitKey = QStringLiteral("historyLimit");

    // Makes a change of the kept builds on the pool, then lists the history again once no other
    // change is under way, and runs `then` after that listing.
    QCoro::Task<> changeHistory(
        std::function<void(const RunStore &)> change, std::function<void()> then = {});
    void applyRuns(const QList<Run> &runs);
    // What a build task carries from its request.
    struct BuildOrder
    {
        QString openscad;
        QString script;
        // The values are turned into defines by the task; the quality's come after them.
        ScriptSchema schema;
        ParamValues values;
        QStringList quality;
        bool preview = false;
        std::optional<QString> key;
        std::optional<QString> name;
    };
    // The replaced cards are gone and the history pruned; what the store then lists, and why it
    // could not be pruned.
    struct Stored
    {
        QList<Run> runs;
        std::optional<QString> pruneFailure;
    };

    QCoro::Task<> buildTask(TaskSlot::Ticket ticket, BuildOrder order);
    static Run madeRun(const BuildOrder &order, const MeshBuild &built);
    static Stored storeBuild(const RunStore &store, const Run &run, const MeshBuild &built,
        const std::optional<QByteArray> &thumbnail, int keep);
    void livePreviewDue();

    // What a set import carries from its start.
    struct SetOrder
    {
        QString openscad;
        QString script;
        ScriptSchema schema;
        int facets = 0;
        QList<ParamImport::Missing> sets;
    };
    void startPendingImport();
    QCoro::Task<> importTask(TaskSlot::Ticket ticket, SetOrder order);
    // The card of a set, keyed with the preview key of the source as it is now.
    Run importedRun(
        const SetOrder &order, const ParamImport::Missing &set, const MeshBuild &built) const;

    QCoro::Task<> meshTask(TaskSlot::Ticket ticket, Run run);
    QCoro::Task<> quickLookTask(TaskSlot::Ticket ticket, Run run);
    QCoro::Task<> thumbnailTask(
        TaskSlot::Ticket ticket, Run run, std::shared_ptr<const StlMesh> mesh, MeshColours colours);

    Studio &m_studio;
    QList<Run> m_runs;
    // The changes of the kept builds under way, and what waits for the listing after them.
    int m_historyChanges = 0;
    QList<std::function<void()>> m_afterListing;
    std::optional<Run> m_currentRun;
    std::optional<QUuid> m_quickLook;
    std::shared_ptr<const StlMesh> m_quickLookMesh;
    std::optional<MeshColours> m_quickLookColours;
    bool m_quickLookLoading = false;
    std::shared_ptr<const StlMesh> m_mesh;
    std::optional<MeshColours> m_colours;
    qint64 m_meshRevision = 0;
    qint64 m_coloursRevision = 0;
    Status m_status;
    QString m_log;
    bool m_previewing = false;
    std::optional<QString> m_plateProgress;
    bool m_exportedOnly = false;
    QTimer m_previewTick;
    BuildTimer m_buildTimer;
    // The script whose sets are imported once its source key is known.
    std::optional<QString> m_pendingImport;
};
