#include "WexaCore/Meshes/RGB.h"

#include <QJsonValue>

namespace {

int hexDigit(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<RGB> RGB::fromHex(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'#'))
        text = text.mid(1);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    quint32 value = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int digit = hexDigit(text[i].unicode());
        if (digit < 0)
            return std::nullopt;
        if (i < 6) // the last two digits of the eight-digit form are alpha
            value = (value << 4) | quint32(digit);
    }
    return RGB(quint8(value >> 16), quint8(value >> 8), quint8(value));
}

QString RGB::hex() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char text[7] = {'#', digits[r >> 4], digits[r & 15], digits[g >> 4], digits[g & 15],
        digits[b >> 4], digits[b & 15]};
    return QString::fromLatin1(text, 7);
}

QJsonObject RGB::toJson() const
{
    return QJsonObject {
        {QStringLiteral("r"), r}, {QStringLiteral("g"), g}, {QStringLiteral("b"), b}};
}

std::optional<RGB> RGB::fromJson(const QJsonObject &object)
{
    quint8 channels[3];
    const char *keys[3] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i) {
        const QJsonValue value = object.value(QLatin1String(keys[i]));
        if (!value.isDouble())
            return std::nullopt;
        const double number = value.toDouble();
        if (!(number >= 0 && number <= 255) || number != double(int(number)))
            return std::nullopt;
        channels[i] = quint8(number);
    }
    return RGB(channels[0], channels[1], channels[2]);
}
