#include "WexaCore/Builds/BatchValues.h"

#include "WexaCore/Scripts/Parameter.h"
#include "WexaCore/Support/Blanks.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/NumberText.h"

#include <QRegularExpression>

#include <cmath>

namespace BatchValues {

namespace {

using Type = ParamKind::Type;

[[noreturn]] void refuse(const QString &message)
{
    throw ModelError::refused(message);
}

QString emptyField(const Parameter &parameter)
{
    return QStringLiteral("Give %1 a value or two, for example 10, 20, 30.").arg(parameter.label());
}

QList<ParamValue> range(const QString &text, const Parameter &parameter)
{
    const Type type = parameter.kind.type();
    if (type != Type::slider && type != Type::number && type != Type::choice)
        refuse(QStringLiteral("%1 is not a number, so it takes a list of values, not a range.")
                   .arg(parameter.label()));
    const QStringList parts = text.split(QStringLiteral(".."));
    if (parts.size() != 2)
        refuse(QStringLiteral(
            "A range is written like 10..60:5: a start, two dots, an end and a step."));
    const qsizetype colon = parts[1].indexOf(u':');
    const QString endText = colon < 0 ? parts[1] : parts[1].left(colon);
    const auto start = NumberText::parse(Blanks::trimmed(parts[0]));
    const auto end = NumberText::parse(Blanks::trimmed(endText));
    if (!start || !end)
        refuse(QStringLiteral("A range needs two numbers: %1 is not one.").arg(text));
    double step = 1;
    if (colon >= 0) {
        const auto typed = NumberText::parse(Blanks::trimmed(QStringView(parts[1]).mid(colon + 1)));
        if (!typed || !(*typed > 0))
            refuse(QStringLiteral("The step in %1 must be a number above 0.").arg(text));
        step = *typed;
    } else if (type == Type::slider && parameter.kind.range().step > 0) {
        step = parameter.kind.range().step;
    }
    if (*start > *end)
        refuse(QStringLiteral("That range ends before it starts: %1 to %2.")
                   .arg(ParamValue::format(*start), ParamValue::format(*end)));
    QList<ParamValue> values;
    for (qint64 i = 0;; ++i) {
        const double value = *start + step * double(i);
        if (!(value <= *end + 1e-9))
            break;
        if (values.size() == maxValues)
            refuse(QStringLiteral("%1 is more than %2 values. Use a bigger step.")
                       .arg(text)
                       .arg(maxValues));
        values.append(ParamValue::number(value));
    }
    return values;
}

ParamValue value(const QString &piece, const Parameter &parameter)
{
    const QString label = parameter.label();
    switch (parameter.kind.type()) {
    case Type::slider:
    case Type::number:
        if (const auto number = NumberText::parse(piece))
            return ParamValue::number(*number);
        refuse(QStringLiteral("%1 is a number, and %2 is not one.").arg(label, piece));
    case Type::toggle: {
        const QString word = piece.toLower();
        if (word == u"on" || word == u"true" || word == u"yes" || word == u"1")
            return ParamValue::boolean(true);
        if (word == u"off" || word == u"false" || word == u"no" || word == u"0")
            return ParamValue::boolean(false);
        refuse(QStringLiteral("%1 is a switch: write on or off, not %2.").arg(label, piece));
    }
    case Type::choice: {
        QStringList labels;
        for (const ParamOption &option : parameter.kind.options()) {
            if (option.label.compare(piece, Qt::CaseInsensitive) == 0
                || option.value.display().compare(piece, Qt::CaseInsensitive) == 0)
                return option.value;
            labels.append(option.label);
        }
        refuse(QStringLiteral("%1 is not one of %2's values: %3.")
                   .arg(piece, label, labels.join(QStringLiteral(", "))));
    }
    case Type::vector:
        refuse(QStringLiteral("%1 takes a vector, and a batch varies one value at a time. Change "
                              "it on the model instead.")
                   .arg(label));
    case Type::text:
    case Type::font:
    case Type::color:
        break;
    }
    return ParamValue::string(piece);
}

QList<ParamValue> list(const QString &text, const Parameter &parameter)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\n\\t]"));
    QList<ParamValue> values;
    for (const QString &raw : text.split(separators)) {
        const QString piece = Blanks::trimmed(raw).toString();
        if (!piece.isEmpty())
            values.append(value(piece, parameter));
    }
    if (values.isEmpty())
        refuse(emptyField(parameter));
    return values;
}

} // namespace

QList<ParamValue> parse(const QString &typed, const Parameter &parameter)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        refuse(emptyField(parameter));
    const QList<ParamValue> read
        = text.contains(QStringLiteral("..")) ? range(text, parameter) : list(text, parameter);
    QList<ParamValue> values;
    for (const ParamValue &value : read) {
        if (!values.contains(value))
            values.append(value);
    }
    if (values.size() > maxValues)
        refuse(QStringLiteral("%1 has %2 values, and a batch takes at most %3 per parameter.")
                   .arg(parameter.label())
                   .arg(values.size())
                   .arg(maxValues));
    return values;
}

QString suggestion(const Parameter &parameter)
{
    switch (parameter.kind.type()) {
    case Type::slider: {
        const auto range = parameter.kind.range();
        QStringList texts;
        for (const double value : {range.min, std::round((range.min + range.max) / 2), range.max}) {
            const QString text = ParamValue::format(value);
            if (!texts.contains(text))
                texts.append(text);
        }
        return texts.join(QStringLiteral(", "));
    }
    case Type::choice: {
        QStringList labels;
        for (const ParamOption &option : parameter.kind.options())
            labels.append(option.label);
        return labels.join(QStringLiteral(", "));
    }
    case Type::toggle:
        return QStringLiteral("on, off");
    default:
        return parameter.defaultValue.display();
    }
}

} // namespace BatchValues
