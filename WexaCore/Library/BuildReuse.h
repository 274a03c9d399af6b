#pragma once

#include "WexaCore/Library/Run.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Whether an earlier run can stand in for a new build (see Run::isBuild for the matching rule).
namespace BuildReuse {

// The first run, in the given order, that is a build of the values at the given quality.
std::optional<Run> existing(const ParamValues &values, bool preview,
    const std::optional<QString> &source, const std::optional<QDateTime> &scriptModified,
    const QList<Run> &runs);

} // namespace BuildReuse

// What a preview can show instead of building: a full build of the values first, else a preview.
namespace PreviewReuse {

std::optional<Run> existing(const ParamValues &values, const std::optional<QString> &source,
    const std::optional<QDateTime> &scriptModified, const QList<Run> &runs);

} // namespace PreviewReuse
