#include "App/Studio/QuickLook.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/KeptMesh.h"
#include "App/Studio/StudioTasks.h"

#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/OffThread.h"

namespace {

constexpr Qt::KeyboardModifiers counted
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

QuickLook::QuickLook(const BuildsModel &builds, const BatchModel &batches, const RunStore &store,
    StudioTasks &tasks, QObject *parent)
    : QObject(parent)
    , m_builds(builds)
    , m_batches(batches)
    , m_store(store)
    , m_tasks(tasks)
{ }

bool QuickLook::handleKey(const StudioKey &key)
{
    // While a batch runs the keys stay with the window.
    if (!key.inMainWindow || key.sheetOpen || m_batches.isRunning())
        return false;
    const bool modified = (key.modifiers & counted) != Qt::NoModifier;
    const bool space = key.text == QStringLiteral(" ");
    if (m_id) {
        if (!run()) {
            close();
            return false;
        }
        if (key.key == Qt::Key_Escape || (space && !modified)) {
            close();
            return true;
        }
        return false;
    }
    const std::optional<Run> &current = m_builds.currentRun();
    if (modified || !space || key.focusTakesKeys || !current)
        return false;
    open(*current);
    return true;
}

std::optional<Run> QuickLook::run() const
{
    if (!m_id)
        return std::nullopt;
    for (const Run &run : m_builds.runs()) {
        if (run.id == *m_id)
            return run;
    }
    return std::nullopt;
}

void QuickLook::open(const Run &run)
{
    m_tasks.quickLook.cancel();
    // Space and Esc go to Quick Look while it is open, not into a field being edited.
    Q_EMIT textFocusReleaseWanted();
    m_id = run.id;
    // The build on the stage is shown as the stage has it, paint and all, without a read. While
    // its mesh is still being read the stage holds the mesh of the build before, so it is read
    // here as any other.
    const std::optional<Run> &current = m_builds.currentRun();
    if (current && current->id == run.id && m_builds.mesh() && !m_tasks.mesh.isRunning()) {
        m_mesh = m_builds.mesh();
        m_colours = m_builds.colours();
        m_loading = false;
        Q_EMIT changed();
        return;
    }
    m_mesh.reset();
    m_colours.reset();
    m_loading = true;
    Q_EMIT changed();
    readTask(m_tasks.quickLook.begin(), run);
}

QCoro::Task<> QuickLook::readTask(TaskSlot::Ticket ticket, Run kept)
{
    const TaskSlot::Frame frame(ticket);
    auto reading = OffThread::run([store = m_store, kept] { return KeptMesh::read(store, kept); });
    KeptMesh shown = co_await std::move(reading);
    if (ticket.isCancelled())
        co_return;
    m_tasks.quickLook.finish(ticket);
    // Another build looked at, or Quick Look closed, since the read began.
    if (m_id != kept.id)
        co_return;
    m_mesh = std::move(shown.mesh);
    m_colours = std::move(shown.colours);
    m_loading = false;
    Q_EMIT changed();
}

void QuickLook::close()
{
    m_tasks.quickLook.cancel();
    m_id.reset();
    m_mesh.reset();
    m_colours.reset();
    m_loading = false;
    Q_EMIT changed();
}
