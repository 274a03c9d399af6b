#include "WexaCore/Meshes/ColourError.h"

#include "WexaCore/Meshes/MeshColours.h"

#include <QLocale>

ColourError ColourError::tooManyTriangles(qint64 count)
{
    const QLocale locale;
    return ColourError(Kind::tooManyTriangles, count, {},
        QStringLiteral("This model has %1 triangles. Tolvan colours up to %2; "
                       "simplify it or use a coarser build.")
            .arg(locale.toString(count), locale.toString(MeshColours::maxTriangles)));
}

ColourError ColourError::tooManyColours(qint64 count)
{
    return ColourError(Kind::tooManyColours, count, {},
        QStringLiteral("This model uses %1 colours. Tolvan colours up to %2; reduce "
                       "the colours in the script.")
            .arg(count)
            .arg(MeshColours::maxColours));
}

ColourError ColourError::brokenFile(const QString &reason)
{
    return ColourError(Kind::brokenFile, 0, reason,
        QStringLiteral("The colour file is damaged and was ignored: ") + reason);
}

ColourError ColourError::slotPastPalette(qint64 slot)
{
    return ColourError(Kind::slotPastPalette, slot, {},
        QStringLiteral("A triangle points at colour %1, which the palette does not "
                       "have. The colour file and the mesh do not belong together.")
            .arg(slot));
}
