#include "WexaCore/Library/PreviewQuality.h"

#include <algorithm>

PreviewQuality::PreviewQuality(int facets)
    : facets(std::clamp(facets, minFacets, maxFacets))
{ }

QString PreviewQuality::tag() const
{
    return QStringLiteral("fn") + QString::number(facets);
}

QStringList PreviewQuality::defines() const
{
    return {QStringLiteral("$fn=") + QString::number(facets), QStringLiteral("$fa=12"),
        QStringLiteral("$fs=2")};
}
