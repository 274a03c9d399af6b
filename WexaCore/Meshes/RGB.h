#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <optional>

// One colour of a palette, eight bits a channel.
struct RGB
{
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;

    constexpr RGB() = default;
    constexpr RGB(quint8 red, quint8 green, quint8 blue)
        : r(red)
        , g(green)
        , b(blue)
    { }

    // "#RRGGBB" or "RRGGBB", either case, blanks around it allowed; an eight-digit form's alpha is
    // ignored. Nothing for any other text.
    static std::optional<RGB> fromHex(QStringView text);
    // "#" and two upper-case hex digits a channel: "#FF8000".
    QString hex() const;

    // {"r": …, "g": …, "b": …} with integers 0 to 255.
    QJsonObject toJson() const;
    static std::optional<RGB> fromJson(const QJsonObject &object);

    friend constexpr bool operator==(RGB a, RGB b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }
};

inline size_t qHash(RGB colour, size_t seed = 0) noexcept
{
    return qHash((uint(colour.r) << 16) | (uint(colour.g) << 8) | colour.b, seed);
}
