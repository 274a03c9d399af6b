#pragma once

#include "App/Studio/StudioKey.h"

#include "WexaCore/Library/Run.h"
#include "WexaCore/Meshes/MeshColours.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class BatchModel;
class BuildsModel;
class RunStore;
struct StudioTasks;

// Quick Look: one kept build of the open script shown large over the window, with its mesh and
// colours, the build on the stage as the stage has it and any other read off the main thread in
// the Quick Look slot; and the window's own keys that open and close it. Main thread only; the
// mesh and colours are immutable and shared by pointer.
class QuickLook : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QUuid> id READ id NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    QuickLook(const BuildsModel &builds, const BatchModel &batches, const RunStore &store,
        StudioTasks &tasks, QObject *parent = nullptr);

    // The build looked at; none while Quick Look is closed.
    const std::optional<QUuid> &id() const { return m_id; }
    // Its mesh is being read.
    bool loading() const { return m_loading; }
    const std::shared_ptr<const StlMesh> &mesh() const { return m_mesh; }
    const std::optional<MeshColours> &colours() const { return m_colours; }
    // The kept build looked at; none while closed or once it is no longer kept.
    std::optional<Run> run() const;
    void open(const Run &run);
    void close();
    // The window's own keys: Space opens and closes Quick Look, Esc closes it. True when used.
    bool handleKey(const StudioKey &key);

Q_SIGNALS:
    void changed();
    // Opening Quick Look asks the window to take the keyboard focus from a text being edited.
    void textFocusReleaseWanted();

private:
    QCoro::Task<> readTask(TaskSlot::Ticket ticket, Run run);

    const BuildsModel &m_builds;
    const BatchModel &m_batches;
    const RunStore &m_store;
    StudioTasks &m_tasks;
    std::optional<QUuid> m_id;
    std::shared_ptr<const StlMesh> m_mesh;
    std::optional<MeshColours> m_colours;
    bool m_loading = false;
};
