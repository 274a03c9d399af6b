#include "App/History/BuildMenu.h"

#include "App/Studio/Studio.h"

#include <QMenu>

namespace BuildMenu {

void fill(QMenu &menu, Studio &studio, const Run &run, const Owner &owner)
{
    BuildsModel &builds = studio.builds();
    menu.setToolTipsVisible(true);
    menu.addAction(
        QStringLiteral("Quick Look"), &menu, [&builds, run] { builds.openQuickLook(run); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Name…"), &menu, owner.rename);
    if (owner.note) {
        menu.addAction(QStringLiteral("Note…"), &menu, owner.note);
    } else {
        menu.addAction(QStringLiteral("Remove from the stack"), &menu,
            [&studio, run] { studio.builds().unstack(run); });
    }
    menu.addSeparator();
    QAction *stl = menu.addAction(QStringLiteral("Export STL… (no colour)"), &menu,
        [&studio, run] { studio.exports().exportBuild(run, QStringLiteral("stl")); });
    stl->setToolTip(QStringLiteral("STL is geometry only. Export 3MF to keep the colour."));
    stl->setEnabled(run.isExportable());
    QAction *threeMF = menu.addAction(QStringLiteral("Export 3MF…"), &menu,
        [&studio, run] { studio.exports().exportBuild(run, QStringLiteral("3mf")); });
    threeMF->setEnabled(run.isExportable());
    menu.addAction(run.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"), &menu,
        [&builds, run] { builds.setPinned(run, !run.pinned); });
    if (owner.selected) {
        menu.addSeparator();
        const std::optional<MeshColours> &colours = builds.colours();
        const bool painted = colours && colours->hasPaint();
        StageTools &stage = studio.stageTools();
        menu.addAction(QStringLiteral("Copy Paint"), &menu, [&stage] { stage.copyPaint(); })
            ->setEnabled(painted);
        menu.addAction(QStringLiteral("Paste Paint"), &menu, [&stage] { stage.pastePaint(); })
            ->setEnabled(stage.hasCopiedPaint());
        menu.addAction(QStringLiteral("Erase Paint"), &menu, [&stage] { stage.erasePaint(); })
            ->setEnabled(painted);
    }
    menu.addAction(QStringLiteral("Show in File Manager"), &menu,
        [&builds, run, reveal = owner.reveal] { reveal(builds.revealPath(run)); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Delete"), &menu, [&builds, run] { builds.remove(run); });
}

} // namespace BuildMenu
