#pragma once

#include "App/History/HistoryModels.h"

class QMenu;
struct BuildCard;

// The context menu of a stack's card in the strip: Quick Look of its top build, its builds
// exported to one 3MF file (a plate each, or packed onto the fewest plates) and separating them.
// Every item is one call of a member the strip is given.
namespace StackMenu {

void fill(QMenu &menu, const HistoryModels &models, const BuildCard &card);

} // namespace StackMenu
