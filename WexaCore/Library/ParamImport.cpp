#include "WexaCore/Library/ParamImport.h"

#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/ScriptSchema.h"

#include <algorithm>

namespace ParamImport {

QList<Missing> missing(const ParameterSets &sets, const ScriptSchema &schema,
    const QList<Run> &runs, const std::optional<QString> &source,
    const std::optional<QDateTime> &scriptModified, int limit)
{
    QList<Missing> result;
    if (limit < 1)
        return result;
    for (const QString &name : sets.names()) {
        if (result.size() >= limit)
            break;
        const ParameterSets::Converted converted = sets.values(name, schema);
        if (converted.values.isEmpty() || !converted.skipped.isEmpty())
            continue;
        const ParamValues completed = schema.values(converted.values);
        const bool built = std::any_of(runs.begin(), runs.end(),
            [&](const Run &run) { return run.isBuildOfValues(completed, source, scriptModified); });
        const bool taken = std::any_of(result.begin(), result.end(),
            [&](const Missing &pair) { return pair.values == completed; });
        if (!built && !taken)
            result.append({name, completed});
    }
    return result;
}

} // namespace ParamImport
