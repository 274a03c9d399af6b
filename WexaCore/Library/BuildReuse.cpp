#include "WexaCore/Library/BuildReuse.h"

namespace BuildReuse {

std::optional<Run> existing(const ParamValues &values, bool preview,
    const std::optional<QString> &source, const std::optional<QDateTime> &scriptModified,
    const QList<Run> &runs)
{
    for (const Run &run : runs) {
        if (run.isBuild(values, preview, source, scriptModified))
            return run;
    }
    return std::nullopt;
}

} // namespace BuildReuse

namespace PreviewReuse {

std::optional<Run> existing(const ParamValues &values, const std::optional<QString> &source,
    const std::optional<QDateTime> &scriptModified, const QList<Run> &runs)
{
    if (std::optional<Run> full = BuildReuse::existing(values, false, source, scriptModified, runs))
        return full;
    return BuildReuse::existing(values, true, source, scriptModified, runs);
}

} // namespace PreviewReuse
