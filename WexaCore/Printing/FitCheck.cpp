#include "WexaCore/Printing/FitCheck.h"

#include "WexaCore/Support/NumberText.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

const std::array<const char *, 3> bedWords {"wide", "deep", "tall"};
const std::array<const char *, 2> wexaWords {"wider", "deeper"};

// Differences of sizes carry rounding noise (256.3 − 256 is 0.30000000000001137); a tenth is
// counted as passed only beyond it, so such a difference still reads 0.3.
constexpr double noise = 1e-6;

std::optional<QString> wexaWarning(const QList<double> &size, bool on)
{
    if (!on)
        return std::nullopt;
    QStringList phrases;
    for (qsizetype axis = 0; axis < 2 && axis < size.size(); ++axis) {
        const double ceiling = FitCheck::wexaCeiling[size_t(axis)];
        if (size[axis] > ceiling)
            phrases.append(QLatin1String(wexaWords[size_t(axis)]) + QLatin1String(" by ")
                + FitCheck::excessText(size[axis] - ceiling) + QLatin1String(" mm"));
    }
    if (phrases.isEmpty())
        return std::nullopt;
    return QStringLiteral("Over MakerWorld's 240 × 235 mm arrange limit: ")
        + phrases.join(QLatin1String(", "));
}

} // namespace

namespace FitCheck {

QString excessText(double millimetres)
{
    if (std::isinf(millimetres))
        return millimetres < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    if (millimetres == std::round(millimetres))
        return NumberText::fixed(millimetres, 0);
    const double tenths = std::ceil(millimetres * 10 - noise);
    if (std::fmod(tenths, 10) == 0)
        return NumberText::fixed(tenths / 10, 0);
    return NumberText::fixed(tenths / 10, 1);
}

FitResult check(const QList<double> &size, const QList<double> &bed, bool wexaLimit)
{
    FitResult result;
    for (qsizetype axis = 0; axis < 3; ++axis) {
        if (axis >= size.size() || axis >= bed.size() || !(bed[axis] > 0))
            continue;
        const double over = size[axis] - bed[axis];
        result.excess[axis] = over >= 0 ? over : 0;
    }
    for (qsizetype axis = 0; axis < 3; ++axis) {
        if (result.excess[axis] > 0) {
            result.fits = false;
            result.message = QLatin1String("Too ") + QLatin1String(bedWords[size_t(axis)])
                + QLatin1String(" by ") + excessText(result.excess[axis]) + QLatin1String(" mm");
            break;
        }
    }
    result.wexa = wexaWarning(size, wexaLimit);
    return result;
}

} // namespace FitCheck
