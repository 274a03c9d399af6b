#include "WexaCore/Scripts/ParamValue.h"

#include "WexaCore/Support/NumberText.h"

#include <QJsonArray>

#include <cmath>

namespace {

const QString caseKeys[] = {QStringLiteral("number"), QStringLiteral("bool"),
    QStringLiteral("string"), QStringLiteral("vector")};

// One stored list is equal to itself without reading it: a value the window model holds still
// shares the list of the default it came from until it is changed, and comparing the two must
// not walk a list of a million numbers on every change. Lists are read from scripts, values files
// and typed text, none of which holds a not-a-number.
bool sameNumbers(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    if (a.constData() == b.constData())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

// Zero for both zeros, so the hash agrees with floating-point equality.
size_t hashNumber(double value, size_t seed)
{
    return qHash(value == 0 ? 0.0 : value, seed);
}

QString joined(const QList<double> &values, QStringView separator)
{
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += separator;
        text += ParamValue::format(values[i]);
    }
    return text;
}

} // namespace

std::optional<double> ParamValue::asNumber() const
{
    if (const double *value = std::get_if<0>(&m_payload))
        return *value;
    return std::nullopt;
}

std::optional<bool> ParamValue::asBool() const
{
    if (const bool *value = std::get_if<1>(&m_payload))
        return *value;
    return std::nullopt;
}

std::optional<QString> ParamValue::asString() const
{
    if (const QString *value = std::get_if<2>(&m_payload))
        return *value;
    return std::nullopt;
}

std::optional<QList<double>> ParamValue::asVector() const
{
    if (const QList<double> *value = std::get_if<3>(&m_payload))
        return *value;
    return std::nullopt;
}

QList<double> ParamValue::numbers() const
{
    if (const double *value = std::get_if<0>(&m_payload))
        return {*value};
    if (const QList<double> *values = std::get_if<3>(&m_payload))
        return *values;
    return {};
}

QString ParamValue::format(double value)
{
    return NumberText::format(value);
}

QString ParamValue::display() const
{
    switch (kind()) {
    case Case::number:
        return format(std::get<0>(m_payload));
    case Case::boolean:
        return std::get<1>(m_payload) ? QStringLiteral("on") : QStringLiteral("off");
    case Case::string:
        return std::get<2>(m_payload);
    case Case::vector:
        return joined(std::get<3>(m_payload), u"\u00D7");
    }
    return {};
}

QString ParamValue::scadLiteral() const
{
    switch (kind()) {
    case Case::number:
        return format(std::get<0>(m_payload));
    case Case::boolean:
        return std::get<1>(m_payload) ? QStringLiteral("true") : QStringLiteral("false");
    case Case::string: {
        const QString &text = std::get<2>(m_payload);
        QString literal;
        literal.reserve(text.size() + 2);
        literal += QLatin1Char('"');
        for (const QChar c : text) {
            switch (c.unicode()) {
            case '\\':
                literal += QLatin1String("\\\\");
                break;
            case '"':
                literal += QLatin1String("\\\"");
                break;
            case '\n':
                literal += QLatin1String("\\n");
                break;
            case '\r':
                literal += QLatin1String("\\r");
                break;
            case '\t':
                literal += QLatin1String("\\t");
                break;
            default:
                literal += c;
            }
        }
        literal += QLatin1Char('"');
        return literal;
    }
    case Case::vector:
        return QLatin1Char('[') + joined(std::get<3>(m_payload), u",") + QLatin1Char(']');
    }
    return {};
}

QJsonObject ParamValue::toJson() const
{
    QJsonValue payload;
    switch (kind()) {
    case Case::number:
        payload = std::get<0>(m_payload);
        break;
    case Case::boolean:
        payload = std::get<1>(m_payload);
        break;
    case Case::string:
        payload = std::get<2>(m_payload);
        break;
    case Case::vector: {
        QJsonArray array;
        for (double element : std::get<3>(m_payload))
            array.append(element);
        payload = array;
        break;
    }
    }
    return {{caseKeys[m_payload.index()], QJsonObject {{QStringLiteral("_0"), payload}}}};
}

std::optional<ParamValue> ParamValue::fromJson(const QJsonValue &json, QString *error)
{
    const auto fail = [error](const QString &sentence) -> std::optional<ParamValue> {
        if (error)
            *error = sentence;
        return std::nullopt;
    };
    const QJsonObject object = json.toObject();
    int found = -1;
    for (int i = 0; i < 4; ++i) {
        if (object.contains(caseKeys[i])) {
            if (found >= 0)
                return fail(QStringLiteral("Invalid number of keys found, expected one."));
            found = i;
        }
    }
    if (!json.isObject() || found < 0)
        return fail(QStringLiteral("Invalid number of keys found, expected one."));
    const QJsonValue inner = object.value(caseKeys[found]);
    const QJsonValue payload = inner.toObject().value(QStringLiteral("_0"));
    const QString wrong
        = QStringLiteral("The value of “%1” is not of the expected type.").arg(caseKeys[found]);
    if (!inner.isObject() || payload.isUndefined())
        return fail(QStringLiteral("The key “_0” of “%1” is missing.").arg(caseKeys[found]));
    switch (Case(found)) {
    case Case::number:
        if (!payload.isDouble())
            return fail(wrong);
        return number(payload.toDouble());
    case Case::boolean:
        if (!payload.isBool())
            return fail(wrong);
        return boolean(payload.toBool());
    case Case::string:
        if (!payload.isString())
            return fail(wrong);
        return string(payload.toString());
    case Case::vector: {
        if (!payload.isArray())
            return fail(wrong);
        QList<double> values;
        for (const QJsonValue &element : payload.toArray()) {
            if (!element.isDouble())
                return fail(wrong);
            values.append(element.toDouble());
        }
        return vector(values);
    }
    }
    return std::nullopt;
}

std::optional<ParamValue> ParamValue::jsonValue(const QJsonValue &json)
{
    if (json.isBool())
        return boolean(json.toBool());
    if (json.isDouble())
        return number(json.toDouble());
    if (json.isString())
        return string(json.toString());
    if (json.isArray()) {
        QList<double> values;
        for (const QJsonValue &element : json.toArray()) {
            if (!element.isDouble())
                return std::nullopt;
            values.append(element.toDouble());
        }
        return vector(values);
    }
    return std::nullopt;
}

std::optional<QJsonValue> ParamValue::plainJson() const
{
    for (double element : numbers()) {
        if (!std::isfinite(element))
            return std::nullopt;
    }
    switch (kind()) {
    case Case::number:
        return QJsonValue(std::get<0>(m_payload));
    case Case::boolean:
        return QJsonValue(std::get<1>(m_payload));
    case Case::string:
        return QJsonValue(std::get<2>(m_payload));
    case Case::vector: {
        QJsonArray array;
        for (double element : std::get<3>(m_payload))
            array.append(element);
        return QJsonValue(array);
    }
    }
    return std::nullopt;
}

bool operator==(const ParamValue &a, const ParamValue &b)
{
    if (a.m_payload.index() != b.m_payload.index())
        return false;
    switch (a.kind()) {
    case ParamValue::Case::number:
        return std::get<0>(a.m_payload) == std::get<0>(b.m_payload);
    case ParamValue::Case::boolean:
        return std::get<1>(a.m_payload) == std::get<1>(b.m_payload);
    case ParamValue::Case::string: {
        const QString &x = std::get<2>(a.m_payload);
        const QString &y = std::get<2>(b.m_payload);
        return x == y
            || x.normalized(QString::NormalizationForm_C)
            == y.normalized(QString::NormalizationForm_C);
    }
    case ParamValue::Case::vector:
        return sameNumbers(std::get<3>(a.m_payload), std::get<3>(b.m_payload));
    }
    return false;
}

size_t qHash(const ParamValue &value, size_t seed) noexcept
{
    seed = qHash(int(value.m_payload.index()), seed);
    switch (value.kind()) {
    case ParamValue::Case::number:
        return hashNumber(std::get<0>(value.m_payload), seed);
    case ParamValue::Case::boolean:
        return qHash(std::get<1>(value.m_payload), seed);
    case ParamValue::Case::string:
        return qHash(std::get<2>(value.m_payload).normalized(QString::NormalizationForm_C), seed);
    case ParamValue::Case::vector:
        for (double element : std::get<3>(value.m_payload))
            seed = hashNumber(element, seed);
        return seed;
    }
    return seed;
}

QDebug operator<<(QDebug debug, const ParamValue &value)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ParamValue(" << value.scadLiteral() << ')';
    return debug;
}
