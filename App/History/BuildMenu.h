#pragma once

#include "App/History/HistoryModels.h"

#include <QString>

#include <functional>

class QMenu;
struct Run;

// The context menu of one kept build, on its card in the strip or its row in an open stack.
// Both offer Quick Look, naming, export, pinning, the paint of the build on the stage (on the
// selected one only), Show in File Manager and Delete; the card notes its build where the row takes
// it out of its stack. Every item is one call of a member the strip is given.
namespace BuildMenu {

struct Owner
{
    // The build is the one on the stage.
    bool selected = false;
    // Starts the name field.
    std::function<void()> rename;
    // For a card: opens the note editor. Empty for a stack row, which offers
    // "Remove from the stack" in its place.
    std::function<void()> note;
    // Shows the file in the file manager.
    std::function<void(const QString &path)> reveal;
};

void fill(QMenu &menu, const HistoryModels &models, const Run &run, const Owner &owner);

} // namespace BuildMenu
