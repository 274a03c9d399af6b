#pragma once

#include "App/Studio/BuildRun.h"
#include "App/Studio/StudioStatus.h"

#include "WexaCore/Builds/BuildTimer.h"
#include "WexaCore/Library/Run.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Scripts/ScadFinding.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class BatchModel;
class LibraryModel;
class RunStore;
class ScriptModel;
class ScriptParameters;
class ServiceSettings;
class SettingsWriter;
class StagePaint;
class StageTools;
struct StudioTasks;

// The builds of the open script: building it (or showing a kept build that stands for the
// request), the live preview, the kept runs, the one shown with its mesh and colours read off the
// main thread, the preview switch, the status and the log. What the history strip does with the
// kept builds is BuildHistory's, the overlay of one is QuickLook's, the cards of the saved sets
// are SetImport's, a build dragged out is BuildDrag's and running OpenSCAD for a build and
// storing it is BuildRun's. Main thread only; the mesh and colours
// are immutable and shared by pointer. OpenSCAD runs as a child process; reading its output,
// drawing the thumbnail and storing the run go to the thread pool.
class BuildsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Run> runs READ runs NOTIFY runsChanged)
    Q_PROPERTY(std::optional<Run> currentRun READ currentRun NOTIFY currentRunChanged)
    Q_PROPERTY(qint64 meshRevision READ meshRevision NOTIFY meshRevisionChanged)
    Q_PROPERTY(qint64 coloursRevision READ coloursRevision NOTIFY coloursRevisionChanged)
    Q_PROPERTY(StudioStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString log READ log NOTIFY logChanged)
    Q_PROPERTY(bool previewing READ previewing NOTIFY previewingChanged)
    Q_PROPERTY(std::optional<QString> plateProgress READ plateProgress NOTIFY plateProgressChanged)

public:
    using Status = StudioStatus;

    // The pause after the last value change before the live preview builds.
    static constexpr int livePreviewDelayMs = 250;
    // Builds kept per script when the setting is absent or 0; a smaller setting keeps at least
    // historyFloor.
    static constexpr int historyDefault = 500;
    static constexpr int historyFloor = 10;

    // `loading`: a script is being opened. `locateOpenSCAD` finds the executable to build with,
    // none when there is none; `openscadNotFound` says why there is none.
    BuildsModel(SettingsWriter &settings, const ScriptModel &script, ScriptParameters &parameters,
        StageTools &stage, StagePaint &paint, BatchModel &batches, LibraryModel &library,
        ServiceSettings &services, const RunStore &store, StudioTasks &tasks,
        std::function<bool()> loading, std::function<std::optional<QString>()> locateOpenSCAD,
        std::function<QString()> openscadNotFound, QObject *parent = nullptr);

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
    // The errors and warnings OpenSCAD wrote to the log, with their lines.
    QList<ScadFinding> logFindings() const;
    // The shown build no longer matches the values or text, unless one is being made or opened.
    void markStale();
    // Lists the runs of the open script and points the shown run at its listed record.
    void applyRuns(const QList<Run> &runs);
    // Shows a kept build: its values, its mesh and colours. Long values this process does not
    // hold in memory are read from their files with the mesh, off the main thread, and set
    // then, unless the values were changed meanwhile; a build asked for before sets them first.
    void restore(const Run &run);
    // Stops the build, the live preview and the mesh read, so nothing of them is applied.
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

    // --- The mesh on the stage
    const std::shared_ptr<const StlMesh> &mesh() const { return m_mesh; }
    const std::optional<MeshColours> &colours() const { return m_colours; }
    qint64 meshRevision() const { return m_meshRevision; }
    qint64 coloursRevision() const { return m_coloursRevision; }
    void showMesh(std::shared_ptr<const StlMesh> mesh, std::optional<MeshColours> colours);
    // Paint applied on the stage: shown at once and kept with the shown build, whose thumbnail
    // is drawn again with it off the main thread.
    void commitColours(const MeshColours &colours);

    // --- Batches
    // Stops the build and the pending live preview, so a batch starting has OpenSCAD to itself.
    void yieldToBatch();
    // No OpenSCAD to build with: the status says so for the "openscadPath" setting, the log is
    // emptied.
    void reportMissingOpenSCAD();

Q_SIGNALS:
    void runsChanged();
    void currentRunChanged();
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

private:
    static inline const QString previewQualityKey = QStringLiteral("previewQuality");
    static inline const QString previewFacetsKey = QStringLiteral("previewFacets");
    static inline const QString historyLimitKey = QStringLiteral("historyLimit");

    void livePreviewDue();

    QCoro::Task<> meshTask(TaskSlot::Ticket ticket, Run run);
    // Sets the values of the build being restored, with what could not be read back.
    void setRestoredValues(const ParamValues &values, const QStringList &problems);
    // Sets the values of a build being restored whose long values are still being read, reading
    // them here; nothing when none is.
    void settlePendingValues();
    QCoro::Task<> thumbnailTask(
        TaskSlot::Ticket ticket, Run run, std::shared_ptr<const StlMesh> mesh, MeshColours colours);

    SettingsWriter &m_settings;
    const ScriptModel &m_script;
    ScriptParameters &m_parameters;
    StageTools &m_stage;
    StagePaint &m_paint;
    BatchModel &m_batches;
    LibraryModel &m_library;
    ServiceSettings &m_services;
    const RunStore &m_store;
    StudioTasks &m_tasks;
    std::function<bool()> m_loading;
    std::function<std::optional<QString>()> m_locateOpenSCAD;
    std::function<QString()> m_openscadNotFound;
    QList<Run> m_runs;
    std::optional<Run> m_currentRun;
    std::shared_ptr<const StlMesh> m_mesh;
    std::optional<MeshColours> m_colours;
    qint64 m_meshRevision = 0;
    qint64 m_coloursRevision = 0;
    Status m_status;
    QString m_log;
    bool m_previewing = false;
    std::optional<QString> m_plateProgress;
    // A build being restored whose long values are read from their files with its mesh, and the
    // values the inspector held when it was asked for: they give way to the build's unless
    // they were changed meanwhile.
    struct PendingValues
    {
        Run run;
        ParamValues shown;
    };
    std::optional<PendingValues> m_pendingValues;
    // Why a value of the build being restored could not be read back, told once its mesh shows.
    std::optional<QString> m_restoreProblem;
    QTimer m_previewTick;
    BuildTimer m_buildTimer;
    BuildRun m_buildRun;
};
