#pragma once

#include <QString>
#include <QStringList>

// How finely a preview build divides its circles: the facet count OpenSCAD is given for it.
struct PreviewQuality
{
    static constexpr int minFacets = 3;
    static constexpr int maxFacets = 64;
    static constexpr int defaultFacets = 24;

    int facets = defaultFacets;

    // A count outside minFacets to maxFacets is clamped into it.
    explicit PreviewQuality(int facets = defaultFacets);

    // "fn" and the count, as in "fn24"; it ends the source key of a preview.
    QString tag() const;
    // "$fn=<count>", "$fa=12" and "$fs=2", appended after the parameter defines of a preview.
    QStringList defines() const;

    friend bool operator==(const PreviewQuality &, const PreviewQuality &) = default;
};
