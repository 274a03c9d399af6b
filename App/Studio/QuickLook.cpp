// The window's own keys and the Quick Look overlay they open and close.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/KeptMesh.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Support/OffThread.h"

namespace {

constexpr Qt::KeyboardModifiers counted
    = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

bool BuildsModel::handleKey(const StudioKey &key)
{
    // While a batch runs the keys stay with the window.
    if (!key.inMainWindow || key.sheetOpen || m_studio.batches().isRunning())
        return false;
    const bool modified = (key.modifiers & counted) != Qt::NoModifier;
    const bool space = key.text == QStringLiteral(" ");
    if (m_quickLook) {
        if (!quickLookRun()) {
            closeQuickLook();
            return false;
        }
        if (key.key == Qt::Key_Escape || (space && !modified)) {
            closeQuickLook();
            return true;
        }
        return false;
    }
    if (modified || !space || key.focusTakesKeys || !m_currentRun)
        return false;
    openQuickLook(*m_currentRun);
    return true;
}

std::optional<Run> BuildsModel::quickLookRun() const
{
    if (!m_quickLook)
        return std::nullopt;
    for (const Run &run : m_runs) {
        if (run.id == *m_quickLook)
            return run;
    }
    return std::nullopt;
}

void BuildsModel::openQuickLook(const Run &run)
{
    m_studio.tasks().quickLook.cancel();
    // Space and Esc go to Quick Look while it is open, not into a field being edited.
    Q_EMIT textFocusReleaseWanted();
    m_quickLook = run.id;
    // The build on the stage is shown as the stage has it, paint and all, without a read. While
    // its mesh is still being read the stage holds the mesh of the build before, so it is read
    // here as any other.
    if (m_currentRun && m_currentRun->id == run.id && m_mesh
        && !m_studio.tasks().mesh.isRunning()) {
        m_quickLookMesh = m_mesh;
        m_quickLookColours = m_colours;
        m_quickLookLoading = false;
        Q_EMIT quickLookChanged();
        return;
    }
    m_quickLookMesh.reset();
    m_quickLookColours.reset();
    m_quickLookLoading = true;
    Q_EMIT quickLookChanged();
    quickLookTask(m_studio.tasks().quickLook.begin(), run);
}

QCoro::Task<> BuildsModel::quickLookTask(TaskSlot::Ticket ticket, Run kept)
{
    const TaskSlot::Frame frame(ticket);
    auto reading
        = OffThread::run([store = m_studio.store(), kept] { return KeptMesh::read(store, kept); });
    KeptMesh shown = co_await std::move(reading);
    if (ticket.isCancelled())
        co_return;
    m_studio.tasks().quickLook.finish(ticket);
    // Another build looked at, or Quick Look closed, since the read began.
    if (m_quickLook != kept.id)
        co_return;
    m_quickLookMesh = std::move(shown.mesh);
    m_quickLookColours = std::move(shown.colours);
    m_quickLookLoading = false;
    Q_EMIT quickLookChanged();
}

void BuildsModel::closeQuickLook()
{
    m_studio.tasks().quickLook.cancel();
    m_quickLook.reset();
    m_quickLookMesh.reset();
    m_quickLookColours.reset();
    m_quickLookLoading = false;
    Q_EMIT quickLookChanged();
}
