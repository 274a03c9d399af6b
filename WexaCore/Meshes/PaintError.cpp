/*
 * Builds the paint errors, pairing each kind with its finished sentence and with the count or
 * reason behind it, where there is one.
 */
#include "WexaCore/Meshes/PaintError.h"

#include "WexaCore/Meshes/PaintRegions.h"

#include <QLocale>

PaintError PaintError::tooManyTriangles(qint64 count)
{
    const QLocale locale;
    // The error keeps the count as a plain number; only the sentence formats it by locale.
    return {Kind::tooManyTriangles, count, {},
        QStringLiteral("This model has %1 triangles. The bucket works up to %2; build a "
                       "coarser version to paint it.")
            .arg(locale.toString(count), locale.toString(PaintRegions::maxTriangles))};
}

PaintError PaintError::broken(const QString &reason)
{
    return {
        Kind::broken, 0, reason, QStringLiteral("Cannot read the parts of this mesh: ") + reason};
}

PaintError PaintError::empty()
{
    return {Kind::empty, 0, {}, QStringLiteral("There is nothing to paint.")};
}
