#pragma once

#include "WexaCore/Scripts/ParamOption.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// The kind of a parameter: which control shows it and which values it takes (the checks are
// in Defines). Only a slider carries a range and only a choice carries options. A slider's
// range is kept as the script wrote it: min may exceed max and the step may be zero.
class ParamKind
{
public:
    enum class Type { slider, number, choice, toggle, text, vector, color, font };

    struct Range
    {
        double min = 0;
        double max = 0;
        double step = 1;
        friend bool operator==(const Range &, const Range &) = default;
    };

    // A number kind, so the type can sit in containers.
    ParamKind() = default;
    // A kind without payload; for slider and choice use the makers below.
    explicit ParamKind(Type type)
        : m_type(type)
    { }

    static ParamKind slider(double min, double max, double step);
    static ParamKind choice(QList<ParamOption> options);

    Type type() const { return m_type; }
    // The slider's range; zeros and step 1 for every other kind.
    Range range() const { return m_range; }
    // The choice's options; empty for every other kind.
    const QList<ParamOption> &options() const { return m_options; }

    // {"slider":{"min":…,"max":…,"step":…}}, {"choice":{"_0":[options]}}, {"toggle":{}}, …
    QJsonObject toJson() const;
    static std::optional<ParamKind> fromJson(const QJsonValue &json, QString *error = nullptr);

    friend bool operator==(const ParamKind &, const ParamKind &) = default;

private:
    Type m_type = Type::number;
    Range m_range;
    QList<ParamOption> m_options;
};

size_t qHash(const ParamKind &kind, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const ParamKind &kind);
