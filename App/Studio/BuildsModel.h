#pragma once

#include "App/Studio/StudioKey.h"
#include "App/Studio/StudioStatus.h"

#include "WexaCore/Library/Run.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class Studio;

// The builds of the open script as far as they exist today: the kept runs, the one shown with
// its mesh and colours read off the main thread, the preview switch, Quick Look, the status and
// the log. Main thread only; the mesh and colours are immutable and shared by pointer.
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

public:
    using Status = StudioStatus;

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
    // Empties what belongs to the open script.
    void clear();

    bool previewing() const { return m_previewing; }
    void setPreviewing(bool on);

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

Q_SIGNALS:
    void runsChanged();
    void currentRunChanged();
    void quickLookChanged();
    void meshRevisionChanged();
    void coloursRevisionChanged();
    void statusChanged();
    void logChanged();
    void previewingChanged();

private:
    using Shown = std::pair<std::shared_ptr<const StlMesh>, std::optional<MeshColours>>;
    QCoro::Task<> meshTask(TaskSlot::Ticket ticket, Run run);
    QCoro::Task<> quickLookTask(TaskSlot::Ticket ticket, Run run);
    QCoro::Task<> thumbnailTask(
        TaskSlot::Ticket ticket, Run run, std::shared_ptr<const StlMesh> mesh, MeshColours colours);

    Studio &m_studio;
    QList<Run> m_runs;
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
};
