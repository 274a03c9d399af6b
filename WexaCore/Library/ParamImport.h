#pragma once

#include "WexaCore/Library/Run.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct ParameterSets;
struct ScriptSchema;

// Which parameter sets of a script's parameter-set file still lack a build, to be built as
// coarse previews when the script opens or a set file is imported.
namespace ParamImport {

// Most coarse previews made from parameter sets at once.
inline constexpr int limit = 8;

struct Missing
{
    QString name;
    ParamValues values;
    friend bool operator==(const Missing &, const Missing &) = default;
};

// At most `limit` sets in file-browser order of their names: each converts without a skipped
// name, is completed with the schema's defaults, has no matching run among `runs` and differs
// from every set taken before it.
QList<Missing> missing(const ParameterSets &sets, const ScriptSchema &schema,
    const QList<Run> &runs, const std::optional<QString> &source,
    const std::optional<QDateTime> &scriptModified, int limit);

} // namespace ParamImport
