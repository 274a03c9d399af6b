#pragma once

#include <QList>
#include <QString>

// Texts the stage and the quick look show of a part, written the same way in both and
// independent of the process locale.
namespace StageText {

// Each extent with one decimal, joined by " × ", then " mm": "20.0 × 12.5 × 8.0 mm".
QString size(const QList<double> &extent);
// The whole number without grouping separators, then " △": "12480 △".
QString triangles(qint64 count);

} // namespace StageText
