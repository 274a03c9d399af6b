#include "WexaCore/Builds/CommandDefines.h"

CommandDefines CommandDefines::split(const QStringList &defines)
{
    CommandDefines split;
    for (const QString &define : defines) {
        // A UTF-16 unit never takes more than three bytes, so most defines skip the encoding.
        const bool fits
            = define.size() * 3 <= argumentLimit || define.toUtf8().size() <= argumentLimit;
        (fits ? split.arguments : split.carried).append(define);
    }
    return split;
}
