#pragma once

#include <QList>
#include <QString>

// A slicer print profile as a 3MF export carries it: the project settings (a JSON object, kept as
// text and written unchanged), the slicer version they belong to, and the printer's bed in
// millimetres (width, depth, height).
struct BambuProfile
{
    QString settings;
    QString version;
    QList<double> bed;

    BambuProfile() = default;
    BambuProfile(QString settings, QString version, QList<double> bed)
        : settings(std::move(settings))
        , version(std::move(version))
        , bed(std::move(bed))
    { }

    // A copy set up for spiral vase printing: one wall, no top shell, no infill, no support.
    // Throws ThreeMFFailure (vaseUnusable) when the settings are not a JSON object, so a vase
    // that was asked for is never quietly exported as an ordinary print.
    [[nodiscard]] BambuProfile vase() const;

    friend bool operator==(const BambuProfile &, const BambuProfile &) = default;
};
