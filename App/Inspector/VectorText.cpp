#include "App/Inspector/VectorText.h"

#include "WexaCore/Support/NumberText.h"

#include <cmath>

namespace VectorText {

Written written(const QList<double> &components, qsizetype limit)
{
    Written result;
    result.text = QStringLiteral("[");
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString number = NumberText::format(components.at(i));
        if (result.text.size() + number.size() + 2 > limit) {
            result.text += QStringLiteral("…");
            result.whole = false;
            return result;
        }
        if (i > 0)
            result.text += QLatin1Char(',');
        result.text += number;
    }
    result.text += QLatin1Char(']');
    return result;
}

std::optional<QList<double>> read(QStringView text)
{
    QStringView list = text.trimmed();
    if (list.startsWith(QLatin1Char('[')) && list.endsWith(QLatin1Char(']')))
        list = list.mid(1, list.size() - 2);
    QList<double> components;
    for (QStringView piece : list.split(QLatin1Char(','))) {
        piece = piece.trimmed();
        if (piece.isEmpty())
            continue;
        const std::optional<double> number = NumberText::parse(piece);
        if (!number || !std::isfinite(*number))
            return std::nullopt;
        components.append(*number);
    }
    if (components.isEmpty())
        return std::nullopt;
    return components;
}

QString unreadable()
{
    return QStringLiteral(
        "This is not a list of numbers. Write finite numbers separated by commas, as in "
        "[10, 20, 5].");
}

QString shortDisplay(const QList<double> &components, qsizetype shown)
{
    QStringList parts;
    for (qsizetype i = 0; i < std::min(shown, components.size()); ++i)
        parts.append(NumberText::format(components.at(i)));
    if (components.size() > shown)
        parts.append(QStringLiteral("…"));
    return parts.join(QStringLiteral("×"));
}

} // namespace VectorText
