#include "WexaCore/Scripts/ParamKind.h"

#include <QJsonArray>

namespace {

const QString typeKeys[] = {QStringLiteral("slider"), QStringLiteral("number"),
    QStringLiteral("choice"), QStringLiteral("toggle"), QStringLiteral("text"),
    QStringLiteral("vector"), QStringLiteral("color"), QStringLiteral("font")};
constexpr int typeCount = 8;

} // namespace

ParamKind ParamKind::slider(double min, double max, double step)
{
    ParamKind kind(Type::slider);
    kind.m_range = {min, max, step};
    return kind;
}

ParamKind ParamKind::choice(QList<ParamOption> options)
{
    ParamKind kind(Type::choice);
    kind.m_options = std::move(options);
    return kind;
}

QJsonObject ParamKind::toJson() const
{
    QJsonObject inner;
    if (m_type == Type::slider) {
        inner = {{QStringLiteral("min"), m_range.min}, {QStringLiteral("max"), m_range.max},
            {QStringLiteral("step"), m_range.step}};
    } else if (m_type == Type::choice) {
        QJsonArray options;
        for (const ParamOption &option : m_options)
            options.append(option.toJson());
        inner = {{QStringLiteral("_0"), options}};
    }
    return {{typeKeys[int(m_type)], inner}};
}

std::optional<ParamKind> ParamKind::fromJson(const QJsonValue &json, QString *error)
{
    const auto fail = [error](const QString &sentence) -> std::optional<ParamKind> {
        if (error)
            *error = sentence;
        return std::nullopt;
    };
    const QJsonObject object = json.toObject();
    int found = -1;
    for (int i = 0; i < typeCount; ++i) {
        if (object.contains(typeKeys[i])) {
            if (found >= 0)
                return fail(QStringLiteral("Invalid number of keys found, expected one."));
            found = i;
        }
    }
    if (!json.isObject() || found < 0)
        return fail(QStringLiteral("Invalid number of keys found, expected one."));
    const QJsonValue innerValue = object.value(typeKeys[found]);
    if (!innerValue.isObject())
        return fail(QStringLiteral("The value of “%1” is not an object.").arg(typeKeys[found]));
    const QJsonObject inner = innerValue.toObject();
    const Type type = Type(found);
    if (type == Type::slider) {
        double numbers[3] = {};
        const QString keys[]
            = {QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("step")};
        for (int i = 0; i < 3; ++i) {
            const QJsonValue number = inner.value(keys[i]);
            if (!number.isDouble())
                return fail(QStringLiteral("The slider has no number under “%1”.").arg(keys[i]));
            numbers[i] = number.toDouble();
        }
        return slider(numbers[0], numbers[1], numbers[2]);
    }
    if (type == Type::choice) {
        const QJsonValue array = inner.value(QStringLiteral("_0"));
        if (!array.isArray())
            return fail(QStringLiteral("The choice has no list of options under “_0”."));
        QList<ParamOption> options;
        for (const QJsonValue &element : array.toArray()) {
            std::optional<ParamOption> option = ParamOption::fromJson(element, error);
            if (!option)
                return std::nullopt;
            options.append(*option);
        }
        return choice(options);
    }
    return ParamKind(type);
}

size_t qHash(const ParamKind &kind, size_t seed) noexcept
{
    const ParamKind::Range range = kind.range();
    seed = qHashMulti(seed, int(kind.type()), range.min == 0 ? 0.0 : range.min,
        range.max == 0 ? 0.0 : range.max, range.step == 0 ? 0.0 : range.step);
    for (const ParamOption &option : kind.options())
        seed = qHash(option, seed);
    return seed;
}

QDebug operator<<(QDebug debug, const ParamKind &kind)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ParamKind(" << kind.toJson() << ')';
    return debug;
}
