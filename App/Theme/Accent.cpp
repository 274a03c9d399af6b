#include "App/Theme/Accent.h"

#include "App/Theme/Theme.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Accent {

namespace {

int channel(float component)
{
    return int(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

} // namespace

QString defaultHex()
{
    static const QString value = hex(Theme::Colors::accent.resolved());
    return value;
}

const QStringList &presets()
{
    static const QStringList all {QStringLiteral("#C55100"), QStringLiteral("#F76B15"),
        QStringLiteral("#FFB224"), QStringLiteral("#B5A400"), QStringLiteral("#46A758"),
        QStringLiteral("#30A46C"), QStringLiteral("#12A594"), QStringLiteral("#00A2C7"),
        QStringLiteral("#0090FF"), QStringLiteral("#3E63DD"), QStringLiteral("#6E56CF"),
        QStringLiteral("#8E4EC6"), QStringLiteral("#D6409F"), QStringLiteral("#E5484D"),
        QStringLiteral("#CE2C31"), QStringLiteral("#7C7C85")};
    return all;
}

QString hex(const QColor &colour)
{
    if (!colour.isValid())
        return QStringLiteral("#C55100");
    const QColor rgb = colour.toRgb();
    const auto two = [](int value) {
        return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    };
    return QLatin1Char('#') + two(channel(rgb.redF())) + two(channel(rgb.greenF()))
        + two(channel(rgb.blueF()));
}

QColor color(const QString &text)
{
    QStringView digits = QStringView(text);
    while (!digits.isEmpty() && (digits.front() == u' ' || digits.front() == u'\t'))
        digits = digits.mid(1);
    while (!digits.isEmpty() && (digits.back() == u' ' || digits.back() == u'\t'))
        digits.chop(1);
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return Theme::Colors::accent;
    // from_chars would also take a sign or a "0x" prefix; only the six digits themselves count.
    const QByteArray latin = digits.toLatin1();
    const auto hexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    if (!std::all_of(latin.begin(), latin.end(), hexDigit))
        return Theme::Colors::accent;
    unsigned value = 0;
    std::from_chars(latin.data(), latin.data() + latin.size(), value, 16);
    return QColor::fromRgb(QRgb(value));
}

QColor fg(const QColor &colour)
{
    if (!colour.isValid())
        return Theme::Colors::accentFg;
    const QColor rgb = colour.toRgb();
    const double luminance = 0.2126 * rgb.redF() + 0.7152 * rgb.greenF() + 0.0722 * rgb.blueF();
    return luminance > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace Accent
