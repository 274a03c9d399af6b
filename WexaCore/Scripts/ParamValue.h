#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// One parameter value: a number, a switch, a text or a list of numbers. A plain value type;
// equality compares numbers as floating-point numbers (0 equals -0, NaN equals nothing), vectors
// element by element unless both share one stored list, which is equal to itself at once, and
// texts by Unicode canonical equivalence.
class ParamValue
{
public:
    enum class Case { number, boolean, string, vector };

    // A number 0, so the type can sit in containers.
    ParamValue() = default;

    static ParamValue number(double value)
    {
        return ParamValue(Payload(std::in_place_index<0>, value));
    }
    static ParamValue boolean(bool value)
    {
        return ParamValue(Payload(std::in_place_index<1>, value));
    }
    static ParamValue string(QString value)
    {
        return ParamValue(Payload(std::in_place_index<2>, std::move(value)));
    }
    static ParamValue vector(QList<double> values)
    {
        return ParamValue(Payload(std::in_place_index<3>, std::move(values)));
    }

    Case kind() const { return Case(m_payload.index()); }
    std::optional<double> asNumber() const;
    std::optional<bool> asBool() const;
    std::optional<QString> asString() const;
    std::optional<QList<double>> asVector() const;
    // The numbers it holds: one for a number, the elements of a vector, none otherwise.
    QList<double> numbers() const;

    // The one rule by which numbers of values become text: whole numbers below 1e15 in
    // magnitude as integers, every other number in its shortest round-trip form.
    static QString format(double value);

    // For people: "on"/"off", texts as they are, vectors as 10×20×5.
    QString display() const;
    // OpenSCAD source text for the value. A text becomes a string literal in which every
    // backslash, double quote and line break is escaped, so no value can end the literal and
    // add code of its own to a build.
    QString scadLiteral() const;

    // The tagged form kept in the build history: {"number":{"_0":12}}, {"vector":{"_0":[1,2]}}.
    QJsonObject toJson() const;
    // Nothing when the form is not one of the four; `error` then holds the sentence.
    static std::optional<ParamValue> fromJson(const QJsonValue &json, QString *error = nullptr);

    // A plain JSON value as the values file stores it: a boolean, a number, a string or an
    // array of numbers (an empty array gives an empty vector). Nothing for anything else.
    static std::optional<ParamValue> jsonValue(const QJsonValue &json);
    // The plain JSON form; a number that is not finite has none.
    std::optional<QJsonValue> plainJson() const;

    friend bool operator==(const ParamValue &a, const ParamValue &b);

private:
    using Payload = std::variant<double, bool, QString, QList<double>>;
    explicit ParamValue(Payload payload)
        : m_payload(std::move(payload))
    { }

    Payload m_payload;

    friend size_t qHash(const ParamValue &value, size_t seed) noexcept;
};

size_t qHash(const ParamValue &value, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const ParamValue &value);

// A value set: the values of one build, a preset or the values file, by parameter name.
using ParamValues = QMap<QString, ParamValue>;
