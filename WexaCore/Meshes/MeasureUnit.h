#pragma once

#include <QList>
#include <QString>

#include <optional>

// The unit the measure bar shows lengths in, kept in the user settings by its text value.
enum class MeasureUnit { millimetres, centimetres };

namespace MeasureUnits {

QList<MeasureUnit> all();
// "millimetres" or "centimetres".
QString text(MeasureUnit unit);
// "mm" or "cm".
QString label(MeasureUnit unit);
// Nothing for any other text.
std::optional<MeasureUnit> fromText(const QString &text);

} // namespace MeasureUnits
