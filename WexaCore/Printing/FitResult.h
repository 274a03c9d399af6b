#pragma once

#include <QDebug>
#include <QList>
#include <QString>

#include <optional>

// How a part compares with a printer's bed and MakerWorld's arrange limit. A plain value.
struct FitResult
{
    // No axis of the part exceeds the bed.
    bool fits = true;
    // Millimetres over the bed on width, depth and height; 0 on an axis within the bed or not
    // compared. Three values in every result.
    QList<double> excess {0, 0, 0};
    // "Too wide by 44.5 mm" for the first axis over the bed; nothing when the part fits.
    std::optional<QString> message;
    // The arrange-limit warning; nothing when the switch is off or the part is within it.
    std::optional<QString> wexa;

    // Nothing to report.
    static FitResult none() { return {}; }

    bool hasWarning() const { return message || wexa; }

    friend bool operator==(const FitResult &, const FitResult &) = default;
};

size_t qHash(const FitResult &result, size_t seed = 0);
QDebug operator<<(QDebug debug, const FitResult &result);
