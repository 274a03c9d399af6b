#include "WexaCore/Printing/FitResult.h"

#include <QHashFunctions>

size_t qHash(const FitResult &result, size_t seed)
{
    return qHashMulti(seed, result.fits, qHashRange(result.excess.begin(), result.excess.end()),
        result.message.value_or(QString()), result.message.has_value(),
        result.wexa.value_or(QString()), result.wexa.has_value());
}

QDebug operator<<(QDebug debug, const FitResult &result)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "FitResult(" << (result.fits ? "fits" : "over") << ", " << result.excess
                    << ", " << result.message.value_or(QStringLiteral("no message")) << ", "
                    << result.wexa.value_or(QStringLiteral("no warning")) << ')';
    return debug;
}
