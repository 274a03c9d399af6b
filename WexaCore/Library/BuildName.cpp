#include "WexaCore/Library/BuildName.h"

#include "WexaCore/Support/PerceivedText.h"

namespace BuildName {

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

} // namespace

std::optional<QString> cleaned(const QString &typed)
{
    QString line = typed;
    for (QChar &c : line) {
        if (isLineBreak(c))
            c = QLatin1Char(' ');
    }
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return PerceivedText::left(trimmed, limit);
}

} // namespace BuildName
