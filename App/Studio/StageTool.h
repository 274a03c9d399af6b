#pragma once

#include <QList>
#include <QString>

#include <optional>

// The tool of the 3D stage; the window holds one or none. Raw values are the case names.
enum class StageTool { move, rotate, measure, paint };

namespace StageToolValues {
QList<StageTool> all();
QString rawValue(StageTool tool);
std::optional<StageTool> fromRawValue(const QString &raw);
} // namespace StageToolValues

// What one paint click fills: the connected solid, or the flat face under the pointer.
enum class PaintMode { solid, surface };
