#pragma once

#include "WexaCore/Library/Run.h"

#include <QList>
#include <QUuid>

#include <optional>

// What a new full build replaces, among the runs without exports: every unpinned preview, and
// every imported run of its own values, pinned or not.
namespace CoarseCard {

QList<Run> replaced(
    const ParamValues &values, const QList<Run> &runs, const std::optional<QUuid> &except);

} // namespace CoarseCard
