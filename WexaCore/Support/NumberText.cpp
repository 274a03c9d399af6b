#include "WexaCore/Support/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace NumberText {

QString format(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        if (value == 0)
            return QStringLiteral("0"); // also for -0
        return QString::number(static_cast<qint64>(value));
    }
    std::array<char, 32> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return format(value);
    // 1.8e308 in fixed form has 309 digits before the point.
    std::array<char, 400> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
        std::chars_format::fixed, std::max(decimals, 0));
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString rounded(double value, int decimals)
{
    if (!std::isfinite(value))
        return format(value);
    QString text = fixed(value, decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A negative number that rounds to zero reads as plain 0.
    if (text == QStringLiteral("-0"))
        return QStringLiteral("0");
    return text;
}

std::optional<double> parse(QStringView text)
{
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    std::array<char, 65> ascii {};
    qsizetype length = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed
            = (u >= '0' && u <= '9') || u == '.' || u == '-' || u == '+' || u == 'e' || u == 'E';
        if (!allowed)
            return std::nullopt;
        ascii[length++] = static_cast<char>(u);
    }
    const char *begin = ascii.data();
    const char *end = begin + length;
    if (*begin == '+' && begin + 1 < end && begin[1] != '-' && begin[1] != '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace NumberText
