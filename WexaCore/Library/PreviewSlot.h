#pragma once

#include "WexaCore/Library/Run.h"

#include <QList>
#include <QUuid>

#include <optional>

// The kept previews a new preview replaces: every other preview that is neither pinned nor
// imported.
namespace PreviewSlot {

QList<Run> replaced(const QList<Run> &runs, const std::optional<QUuid> &except);

} // namespace PreviewSlot
