#include "WexaCore/Scripts/Defines.h"

#include "WexaCore/Scripts/DefineError.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Scripts/StoredValue.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Defines {

namespace {

// A colour text ending in a line break is no colour, so the end is the very end of the text.
const QRegularExpression &hexRx()
{
    static const QRegularExpression rx(QStringLiteral("^#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?\\z"));
    return rx;
}

[[noreturn]] void refuse(const Parameter &parameter, const QString &detail)
{
    throw DefineError(parameter.name + QStringLiteral(": ") + detail + QLatin1Char('.'));
}

QString wrongKind()
{
    return QStringLiteral("wrong kind of value");
}

void requireText(const Parameter &parameter, const ParamValue &value)
{
    if (value.kind() != ParamValue::Case::string)
        refuse(parameter, wrongKind());
}

} // namespace

void check(const Parameter &parameter, const ParamValue &value)
{
    switch (parameter.kind.type()) {
    case ParamKind::Type::slider:
    case ParamKind::Type::number: {
        const std::optional<double> number = value.asNumber();
        if (!number)
            refuse(parameter, wrongKind());
        if (!std::isfinite(*number))
            refuse(parameter, QStringLiteral("expected a finite number"));
        return;
    }
    case ParamKind::Type::choice: {
        // The script's own default builds as the script stands, listed or not.
        if (value == parameter.defaultValue)
            return;
        const QList<ParamOption> &options = parameter.kind.options();
        const bool listed = std::any_of(
            options.begin(), options.end(), [&](const ParamOption &o) { return o.value == value; });
        if (!listed)
            refuse(
                parameter, value.display() + QStringLiteral(" is not one of the listed options"));
        return;
    }
    case ParamKind::Type::toggle:
        if (value.kind() != ParamValue::Case::boolean)
            refuse(parameter, wrongKind());
        return;
    case ParamKind::Type::text:
    case ParamKind::Type::font:
        requireText(parameter, value);
        return;
    case ParamKind::Type::vector: {
        const std::optional<QList<double>> elements = value.asVector();
        if (!elements)
            refuse(parameter, wrongKind());
        const bool finite = std::all_of(
            elements->begin(), elements->end(), [](double x) { return std::isfinite(x); });
        if (elements->isEmpty() || !finite)
            refuse(parameter, QStringLiteral("expected a list of finite numbers"));
        return;
    }
    case ParamKind::Type::color:
        requireText(parameter, value);
        if (!hexRx().match(*value.asString()).hasMatch())
            refuse(parameter, QStringLiteral("expected a hex colour like #FF6600"));
        return;
    }
}

bool fits(const Parameter &parameter, const StoredValue &stored)
{
    switch (parameter.kind.type()) {
    case ParamKind::Type::slider:
    case ParamKind::Type::number:
    case ParamKind::Type::toggle:
        return false;
    case ParamKind::Type::choice: {
        if (stored.holds(parameter.defaultValue))
            return true;
        const QList<ParamOption> &options = parameter.kind.options();
        return std::any_of(options.begin(), options.end(),
            [&](const ParamOption &o) { return stored.holds(o.value); });
    }
    case ParamKind::Type::text:
    case ParamKind::Type::font:
        return stored.kind == ParamValue::Case::string;
    case ParamKind::Type::vector:
        return stored.kind == ParamValue::Case::vector && stored.count > 0;
    case ParamKind::Type::color:
        // No colour text is long.
        return false;
    }
    return false;
}

QStringList make(const ScriptSchema &schema, const ParamValues &values)
{
    // Names in canonical form sort by their code points; for the ASCII names the parser gives
    // this is plain code-unit order.
    QList<std::pair<QList<uint>, QString>> names;
    for (auto it = values.begin(); it != values.end(); ++it)
        names.append({it.key().normalized(QString::NormalizationForm_C).toUcs4(), it.key()});
    std::sort(
        names.begin(), names.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList defines;
    for (const auto &[sortKey, name] : names) {
        const Parameter *parameter = schema.parameter(name);
        if (!parameter)
            throw DefineError(QStringLiteral("Unknown parameter ") + name + QLatin1Char('.'));
        const ParamValue &value = values[name];
        check(*parameter, value);
        defines.append(name + QLatin1Char('=') + value.scadLiteral());
    }
    return defines;
}

} // namespace Defines
