#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The twelve print settings a 3MF export writes into the slicer print profile of the current
// printer. A plain value that checks no ranges: the export sheet limits the choices. Copies are
// independent and may be handed between threads.
struct ExportSettings
{
    // The cases of each choice, in the order of allCases(); each has a text raw value.
    enum class Supports { off, on, tree };
    enum class Pattern { gyroid, grid, cubic };
    enum class Seam { aligned, random };
    enum class Filament { pla, petg, tpu };

    // Spiral vase printing; the profile's vase changes are applied over everything else.
    bool vase = false;
    Supports supports = Supports::off;
    // The main filament colour as "#RRGGBB", held in the letter case it was given.
    QString colour = QStringLiteral("#000000");
    // Wall loops; nothing keeps the profile's own count.
    std::optional<qint64> walls;
    // Sparse infill density in per cent.
    qint64 infill = 10;
    // Millimetres.
    double layerHeight = 0.2;
    Pattern pattern = Pattern::gyroid;
    Seam seam = Seam::aligned;
    // Automatic brim, or none.
    bool brim = false;
    Filament filament = Filament::pla;
    qint64 topLayers = 4;
    qint64 bottomLayers = 4;

    // A copy with vase off: the form kept as the default for other scripts, so vase mode never
    // carries over to them.
    [[nodiscard]] ExportSettings global() const;

    // An object keyed by the field names, "walls" left out when it is unset. Throws
    // PrintSettingsError for a layer height that is not finite, which JSON cannot hold (it would
    // be written as null and read back as the default).
    QJsonObject toJson() const;
    // The tolerant reader: a missing or null key keeps its default and keys other than the twelve
    // are ignored, but a value of the wrong JSON type, an integer field holding a fraction, or a
    // choice that is not one of its raw values (an exact, case-sensitive match) refuses the whole
    // record with PrintSettingsError. So does a value that is not an object.
    static ExportSettings fromJson(const QJsonValue &json);

    static QString rawValue(Supports value);
    static QString rawValue(Pattern value);
    static QString rawValue(Seam value);
    static QString rawValue(Filament value);
    // The case whose raw value is exactly the text; nothing for any other text.
    template <typename Choice> static std::optional<Choice> fromRawValue(QStringView text);
    template <typename Choice> static QList<Choice> allCases();

    friend bool operator==(const ExportSettings &, const ExportSettings &) = default;
};

template <> QList<ExportSettings::Supports> ExportSettings::allCases();
template <> QList<ExportSettings::Pattern> ExportSettings::allCases();
template <> QList<ExportSettings::Seam> ExportSettings::allCases();
template <> QList<ExportSettings::Filament> ExportSettings::allCases();

size_t qHash(const ExportSettings &settings, size_t seed = 0);
QDebug operator<<(QDebug debug, const ExportSettings &settings);
