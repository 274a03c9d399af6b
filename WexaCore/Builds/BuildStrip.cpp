#include "WexaCore/Builds/BuildStrip.h"

#include <cmath>

double BuildStrip::thumbSide(double rowHeight)
{
    const double side = rowHeight - labelHeight - bottomPadding;
    return std::isnan(side) || side < minimumSide ? minimumSide : side;
}
