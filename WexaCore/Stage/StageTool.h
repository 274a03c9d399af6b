#pragma once

#include <QList>
#include <QString>

#include <optional>

// The tool of the 3D stage; the window holds one or none. Raw values are the case names. The
// stage's core reads it to show the gizmo handles that suit it.
enum class StageTool { move, rotate, measure, paint };

namespace StageToolValues {
QList<StageTool> all();
QString rawValue(StageTool tool);
std::optional<StageTool> fromRawValue(const QString &raw);
} // namespace StageToolValues
