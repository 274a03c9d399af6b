/*
 * Fills a context menu for one build, with each item bound to a call on a model or on a callback
 * of the owner. What is enabled is decided once, while filling, from the build and the paint state
 * of that moment. The items act later, when the caller has shown the menu.
 */
#include "App/History/BuildMenu.h"

#include "App/Studio/BuildExport.h"
#include "App/Studio/BuildHistory.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/QuickLook.h"
#include "App/Studio/StagePaint.h"

#include <QMenu>

namespace BuildMenu {

void fill(QMenu &menu, const HistoryModels &models, const Run &run, const Owner &owner)
{
    QuickLook &quickLook = models.quickLook;
    BuildHistory &history = models.history;
    BuildExport &exports = models.buildExport;
    menu.setToolTipsVisible(true);
    // The build is captured by value here and below, since an item is triggered after this
    // function has returned and the caller's reference may be gone.
    menu.addAction(QStringLiteral("Quick Look"), &menu, [&quickLook, run] { quickLook.open(run); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Name…"), &menu, owner.rename);
    // The presence of this callback is what tells a card from a stack row.
    if (owner.note) {
        menu.addAction(QStringLiteral("Note…"), &menu, owner.note);
    } else {
        menu.addAction(QStringLiteral("Remove from the stack"), &menu,
            [&history, run] { history.unstack(run); });
    }
    menu.addSeparator();
    QAction *stl = menu.addAction(QStringLiteral("Export STL… (no colour)"), &menu,
        [&exports, run] { exports.exportBuild(run, QStringLiteral("stl")); });
    stl->setToolTip(QStringLiteral("STL is geometry only. Export 3MF to keep the colour."));
    stl->setEnabled(run.isExportable());
    QAction *threeMF = menu.addAction(QStringLiteral("Export 3MF…"), &menu,
        [&exports, run] { exports.exportBuild(run, QStringLiteral("3mf")); });
    threeMF->setEnabled(run.isExportable());
    // Label and action both come from the copy of the build, so the item does what it says even if
    // the pin changes while the menu is open.
    menu.addAction(run.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), &menu,
        [&history, run] { history.setPinned(run, !run.pinned); });
    if (owner.selected) {
        menu.addSeparator();
        // Without colours, or with colours that hold no paint, there is nothing to copy or erase;
        // pasting depends only on what was copied before.
        const std::optional<MeshColours> &colours = models.builds.colours();
        const bool painted = colours && colours->hasPaint();
        StagePaint &paint = models.paint;
        menu.addAction(QStringLiteral("Copy Paint"), &menu, [&paint] { paint.copyPaint(); })
            ->setEnabled(painted);
        menu.addAction(QStringLiteral("Paste Paint"), &menu, [&paint] { paint.pastePaint(); })
            ->setEnabled(paint.hasCopiedPaint());
        menu.addAction(QStringLiteral("Erase Paint"), &menu, [&paint] { paint.erasePaint(); })
            ->setEnabled(painted);
    }
    menu.addAction(QStringLiteral("Show in File Manager"), &menu,
        [&history, run, reveal = owner.reveal] { reveal(history.revealPath(run)); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Delete"), &menu, [&history, run] { history.remove(run); });
}

} // namespace BuildMenu
