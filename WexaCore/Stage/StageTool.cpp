/*
 * Converts tools to and from their text names, with one list of tools serving as the set that
 * parsing searches.
 */
#include "WexaCore/Stage/StageTool.h"

namespace StageToolValues {

QList<StageTool> all()
{
    return {StageTool::move, StageTool::rotate, StageTool::measure, StageTool::paint};
}

QString rawValue(StageTool tool)
{
    switch (tool) {
    case StageTool::move:
        return QStringLiteral("move");
    case StageTool::rotate:
        return QStringLiteral("rotate");
    case StageTool::measure:
        return QStringLiteral("measure");
    case StageTool::paint:
        return QStringLiteral("paint");
    }
    return {};
}

std::optional<StageTool> fromRawValue(const QString &raw)
{
    // The comparison is exact and case-sensitive, and a tool left out of all() could not be read
    // back.
    for (StageTool tool : all()) {
        if (rawValue(tool) == raw)
            return tool;
    }
    return std::nullopt;
}

} // namespace StageToolValues
