/*
 * Builds the display texts by plain joining; an empty extent list gives just the unit, and a zero
 * count is still written.
 */
#include "App/Stage/StageText.h"

#include "WexaCore/Support/NumberText.h"

#include <QStringList>

namespace StageText {

QString size(const QList<double> &extent)
{
    QStringList parts;
    for (double value : extent)
        parts << NumberText::fixed(value, 1);
    return parts.join(QStringLiteral(" × ")) + QStringLiteral(" mm");
}

QString triangles(qint64 count)
{
    return QString::number(count) + QStringLiteral(" △");
}

} // namespace StageText
