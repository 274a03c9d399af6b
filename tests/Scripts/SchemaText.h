#pragma once

// One line per parameter, so a failing comparison of schemas shows the parameter that differs.

#include "WexaCore/Scripts/ScriptSchema.h"

#include <QStringList>

namespace SchemaText {

inline QString kind(const ParamKind &kind)
{
    switch (kind.type()) {
    case ParamKind::Type::slider:
        return QStringLiteral("slider %1:%2 step %3")
            .arg(ParamValue::format(kind.range().min), ParamValue::format(kind.range().max),
                ParamValue::format(kind.range().step));
    case ParamKind::Type::choice: {
        QStringList options;
        for (const ParamOption &option : kind.options())
            options.append(option.value.scadLiteral() + QLatin1Char('=') + option.label);
        return QStringLiteral("choice ") + options.join(QStringLiteral(", "));
    }
    case ParamKind::Type::number:
        return QStringLiteral("number");
    case ParamKind::Type::toggle:
        return QStringLiteral("toggle");
    case ParamKind::Type::text:
        return QStringLiteral("text");
    case ParamKind::Type::vector:
        return QStringLiteral("vector");
    case ParamKind::Type::color:
        return QStringLiteral("color");
    case ParamKind::Type::font:
        return QStringLiteral("font");
    }
    return {};
}

// "tab | name | kind | default | description"
inline QString line(const Parameter &parameter)
{
    return QStringList {parameter.tab, parameter.name, kind(parameter.kind),
        parameter.defaultValue.scadLiteral(), parameter.desc}
        .join(QStringLiteral(" | "));
}

inline QStringList lines(const ScriptSchema &schema)
{
    QStringList lines;
    for (const Parameter &parameter : schema.parameters)
        lines.append(line(parameter));
    return lines;
}

} // namespace SchemaText
