/*
 * Fills the menu in two parts: Quick Look of the cover for any card, then, only for a card with a
 * stack, the two exports and the separation, which act on the stack's id.
 */
#include "App/History/StackMenu.h"

#include "App/Studio/BuildHistory.h"
#include "App/Studio/PlatesExport.h"
#include "App/Studio/QuickLook.h"

#include "WexaCore/Library/BuildCard.h"

#include <QMenu>

#include <algorithm>

namespace StackMenu {

void fill(QMenu &menu, const HistoryModels &models, const BuildCard &card)
{
    // The cover is copied into the action, which runs after this call has returned and so must not
    // lean on the card.
    const Run cover = card.cover();
    menu.addAction(QStringLiteral("Quick Look the Top Build"), &menu,
        [&quickLook = models.quickLook, cover] { quickLook.open(cover); });
    const std::optional<QUuid> stack = card.stack;
    if (!stack)
        return;
    menu.addSeparator();
    // One exportable build is enough to enable both exports; with none they stay listed but
    // greyed.
    const bool exportable = std::any_of(
        card.runs.begin(), card.runs.end(), [](const Run &run) { return run.isExportable(); });
    PlatesExport &exports = models.platesExport;
    menu.addAction(QStringLiteral("Export 3MF, one plate per build…"), &menu,
            [&exports, stack] { exports.exportStack(*stack, false); })
        ->setEnabled(exportable);
    menu.addAction(QStringLiteral("Export 3MF, builds packed onto fewest plates…"), &menu,
            [&exports, stack] { exports.exportStack(*stack, true); })
        ->setEnabled(exportable);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Separate the builds"), &menu,
        [&history = models.history, stack] { history.dissolveStack(*stack); });
}

} // namespace StackMenu
