#include "WexaCore/Meshes/MeasureUnit.h"

QList<MeasureUnit> MeasureUnits::all()
{
    return {MeasureUnit::millimetres, MeasureUnit::centimetres};
}

QString MeasureUnits::text(MeasureUnit unit)
{
    return unit == MeasureUnit::centimetres ? QStringLiteral("centimetres")
                                            : QStringLiteral("millimetres");
}

QString MeasureUnits::label(MeasureUnit unit)
{
    return unit == MeasureUnit::centimetres ? QStringLiteral("cm") : QStringLiteral("mm");
}

std::optional<MeasureUnit> MeasureUnits::fromText(const QString &text)
{
    for (MeasureUnit unit : all()) {
        if (MeasureUnits::text(unit) == text)
            return unit;
    }
    return std::nullopt;
}
