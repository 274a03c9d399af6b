#include "App/Window/MainOverlays.h"

#include "App/Chat/CommandApprovalSheet.h"
#include "App/Chat/WriteApprovalSheet.h"
#include "App/History/BatchOverlay.h"
#include "App/History/BatchSheet.h"
#include "App/Printing/ExportSheet.h"
#include "App/Settings/OpenSCADSetup.h"
#include "App/Stage/QuickLookOverlay.h"
#include "App/Studio/Studio.h"
#include "App/Window/MainLayout.h"
#include "App/Window/MainWindow.h"
#include "App/Window/WindowJoins.h"

#include <QEvent>

namespace MainOverlays {

namespace {

// Offers the OpenSCAD set-up sheet once, when the window first appears without an OpenSCAD to
// build with.
class SetupAtStart : public QObject
{
public:
    SetupAtStart(MainWindow &window, Studio &studio)
        : QObject(&window)
        , m_window(window)
        , m_studio(studio)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show) {
            m_window.removeEventFilter(this);
            deleteLater();
            if (m_studio.openscad().missing())
                OpenSCADSetup::present(
                    m_studio.openscad(), m_studio.openscadInstaller(), &m_window);
        }
        return false;
    }

private:
    MainWindow &m_window;
    Studio &m_studio;
};

} // namespace

void attach(MainWindow &window, Studio &studio)
{
    // Made in this order, so the batch overlay stands above the quick look.
    auto *quickLook = new QuickLookOverlay(studio.quickLook(), studio.history(), studio.builds(),
        studio.stageTools(), studio.scriptModel(), studio.services(), &window.layoutOfPanes());
    WindowJoins::joinQuickLook(*quickLook, studio);
    new BatchOverlay(studio.batches(), &window.layoutOfPanes());
    // The sheets show while their models ask for them.
    BatchSheet::present(
        studio.batches(), studio.batchRun(), studio.parameters(), studio.builds(), &window);
    ExportSheet::present(
        studio.exports(), studio.buildExport(), studio.batches(), studio.builds(), &window);
    new SetupAtStart(window, studio);
    // The agent's shell commands and rewrites of read-only scripts wait on the window, each in a
    // sheet of its own.
    CommandApprovalSheet::present(studio.approvals(), &window);
    WriteApprovalSheet::present(studio.approvals(), &window);
}

} // namespace MainOverlays
