#include "App/Window/MainOverlays.h"

#include "App/Chat/CommandApprovalSheet.h"
#include "App/History/BatchOverlay.h"
#include "App/History/BatchSheet.h"
#include "App/Printing/ExportSheet.h"
#include "App/Stage/QuickLookOverlay.h"
#include "App/Studio/Studio.h"
#include "App/Window/MainLayout.h"
#include "App/Window/MainWindow.h"

namespace MainOverlays {

void attach(MainWindow &window, Studio &studio)
{
    // Made in this order, so the batch overlay stands above the quick look.
    new QuickLookOverlay(studio, &window.layoutOfPanes());
    new BatchOverlay(studio.batches(), &window.layoutOfPanes());
    QObject::connect(&window, &MainWindow::batchSheetRequested, &window,
        [&window, &studio] { BatchSheet::present(studio, &window); });
    QObject::connect(&window, &MainWindow::exportSheetRequested, &window,
        [&window, &studio] { ExportSheet::present(studio, &window); });
    // The agent's shell commands wait on the window, each in a sheet of its own.
    CommandApprovalSheet::present(studio, &window);
}

} // namespace MainOverlays
