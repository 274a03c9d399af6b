#include "WexaCore/Scripts/ScadParser.h"

#include "WexaCore/Scripts/ScadPatterns.h"
#include "WexaCore/Support/NumberText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <charconv>

namespace ScadParser {

namespace {

const QRegularExpression &tabRx()
{
    static const QRegularExpression rx(QStringLiteral("^\\s*/\\*\\s*\\[(.+?)\\]\\s*\\*/"),
        QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

const QRegularExpression &paramRx()
{
    static const QRegularExpression rx(
        QStringLiteral("^\\s*([A-Za-z_]\\w*)\\s*=\\s*(.*?)\\s*;\\s*(?://\\s*(.*))?$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

const QRegularExpression &numRx()
{
    static const QRegularExpression rx(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

const QRegularExpression &plateRx()
{
    static const QRegularExpression rx(QStringLiteral("module\\s+mw_plate_(\\d+)\\s*\\("),
        QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

bool isLineBreak(char16_t c)
{
    return c == '\n' || c == 0x0B || c == 0x0C || c == '\r' || c == 0x85 || c == 0x2028
        || c == 0x2029;
}

// Every line break ends a line; a CR LF pair counts as one break, so a comment above an
// assignment still describes it in a file with Windows line ends.
QStringList lines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isLineBreak(c))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

// The text between a default's quotes with OpenSCAD's common escapes resolved, so the define
// written back for an untouched default gives the script the very same text.
QString unescaped(QStringView quoted)
{
    QString text;
    text.reserve(quoted.size());
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        const QChar c = quoted.at(i);
        if (c != QLatin1Char('\\') || i + 1 == quoted.size()) {
            text += c;
            continue;
        }
        switch (quoted.at(i + 1).unicode()) {
        case '\\':
            text += QLatin1Char('\\');
            break;
        case '"':
            text += QLatin1Char('"');
            break;
        case 'n':
            text += QLatin1Char('\n');
            break;
        case 't':
            text += QLatin1Char('\t');
            break;
        case 'r':
            text += QLatin1Char('\r');
            break;
        default:
            text += c;
            continue;
        }
        ++i;
    }
    return text;
}

std::optional<qint64> plateNumber(const QString &digits)
{
    QByteArray ascii;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        ascii += char(c.unicode());
    }
    qint64 number = 0;
    const auto result = std::from_chars(ascii.constBegin(), ascii.constEnd(), number);
    if (result.ec != std::errc() || result.ptr != ascii.constEnd())
        return std::nullopt;
    return number;
}

QList<qint64> plates(const QString &text)
{
    QList<qint64> found;
    auto matches = plateRx().globalMatch(text);
    while (matches.hasNext()) {
        const std::optional<qint64> number = plateNumber(matches.next().captured(1));
        if (number && !found.contains(*number))
            found.append(*number);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The length of the text in double quotes at the start of `piece`, both quotes counted, or 0
// when it does not start with one that closes.
qsizetype quotedLength(QStringView piece)
{
    if (!piece.startsWith(QLatin1Char('"')))
        return 0;
    for (qsizetype i = 1; i < piece.size(); ++i) {
        if (piece.at(i) == QLatin1Char('\\'))
            ++i;
        else if (piece.at(i) == QLatin1Char('"'))
            return i + 1;
    }
    return 0;
}

// Splits one option at its first ":" outside a leading quoted value (leading colons skipped);
// an empty label counts as none.
std::pair<QString, QString> valueAndLabel(QStringView piece)
{
    while (piece.startsWith(QLatin1Char(':')))
        piece = piece.mid(1);
    const qsizetype quoted = quotedLength(piece);
    const qsizetype colon = piece.indexOf(QLatin1Char(':'), quoted);
    const QString valueText = (colon < 0 ? piece : piece.left(colon)).trimmed().toString();
    QString label = colon < 0 ? QString() : piece.mid(colon + 1).trimmed().toString();
    if (label.isEmpty())
        label = valueText;
    return {valueText, label};
}

// A text option's value: the characters between its quotes, read as a text default is, so
// `"round"` is the text round and `""` the empty text; unquoted, the text as written.
QString optionText(const QString &valueText)
{
    if (quotedLength(valueText) == valueText.size() && valueText.size() >= 2)
        return unescaped(QStringView(valueText).mid(1, valueText.size() - 2));
    return valueText;
}

// The options of a list, split at each comma outside double quotes, so a quoted option may
// hold commas.
QStringList listPieces(QStringView list)
{
    QStringList pieces;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (quoted && c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char(',')) {
            pieces.append(list.mid(start, i - start).toString());
            start = i + 1;
        }
    }
    pieces.append(list.mid(start).toString());
    return pieces;
}

std::optional<ParamKind> range(const QString &piece)
{
    QStringList parts = piece.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 2 && parts.size() != 3)
        return std::nullopt;
    QList<double> numbers;
    for (const QString &part : parts) {
        const std::optional<double> number = num(part.trimmed());
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    if (numbers.size() == 2)
        return ParamKind::slider(numbers[0], numbers[1], 1);
    return ParamKind::slider(numbers[0], numbers[2], numbers[1]);
}

Parameter parameterOf(const QRegularExpressionMatch &match, const ParamValue &value,
    const QString &tab, const QString &pending)
{
    const QString hint = match.captured(3).trimmed();
    const QString lowerHint = hint.toLower();
    const std::optional<QString> text = value.asString();
    Parameter parameter {match.captured(1), tab, pending, ParamKind(), value};
    if (lowerHint == QLatin1String("color") && text && text->startsWith(QLatin1Char('#'))) {
        parameter.kind = ParamKind(ParamKind::Type::color);
    } else if (lowerHint == QLatin1String("font") && text) {
        parameter.kind = ParamKind(ParamKind::Type::font);
    } else if (std::optional<ParamKind> kind = options(hint, value)) {
        parameter.kind = *kind;
    } else {
        static const ParamKind::Type byCase[] = {ParamKind::Type::number, ParamKind::Type::toggle,
            ParamKind::Type::text, ParamKind::Type::vector};
        parameter.kind = ParamKind(byCase[int(value.kind())]);
        if (!hint.isEmpty() && !hint.startsWith(QLatin1Char('[')) && pending.isEmpty())
            parameter.desc = hint;
    }
    return parameter;
}

} // namespace

std::optional<double> num(const QString &text)
{
    if (!numRx().match(text).hasMatch())
        return std::nullopt;
    // The pattern admits digits of other scripts, which do not convert.
    return NumberText::parse(text);
}

std::optional<ParamValue> value(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == QLatin1String("true"))
        return ParamValue::boolean(true);
    if (trimmed == QLatin1String("false"))
        return ParamValue::boolean(false);
    if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('"'))
        && trimmed.endsWith(QLatin1Char('"')))
        return ParamValue::string(unescaped(QStringView(trimmed).mid(1, trimmed.size() - 2)));
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        const QStringList pieces
            = trimmed.mid(1, trimmed.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QList<double> numbers;
        for (const QString &piece : pieces) {
            const std::optional<double> number = num(piece.trimmed());
            if (!number)
                return std::nullopt;
            numbers.append(*number);
        }
        if (numbers.isEmpty())
            return std::nullopt;
        return ParamValue::vector(numbers);
    }
    if (const std::optional<double> number = num(trimmed))
        return ParamValue::number(*number);
    return std::nullopt;
}

std::optional<ParamKind> options(const QString &hint, const ParamValue &value)
{
    const bool isNumber = value.kind() == ParamValue::Case::number;
    const bool isText = value.kind() == ParamValue::Case::string;
    if ((!isNumber && !isText) || !hint.startsWith(QLatin1Char('['))
        || !hint.endsWith(QLatin1Char(']')) || hint.size() < 2)
        return std::nullopt;
    const QStringList pieces = listPieces(QStringView(hint).mid(1, hint.size() - 2).trimmed());
    if (pieces.size() == 1 && pieces.first().contains(QLatin1Char(':'))) {
        if (std::optional<ParamKind> slider = range(pieces.first().trimmed()))
            return slider;
    }
    // A lone number is the top of a slider from 0 in steps of 1, as OpenSCAD's customizer
    // reads it, so the default lies within it.
    if (pieces.size() == 1 && isNumber) {
        if (const std::optional<double> top = num(pieces.first().trimmed()))
            return ParamKind::slider(0, *top, 1);
    }
    QList<ParamOption> choices;
    for (const QString &piece : pieces) {
        const auto [valueText, label] = valueAndLabel(QStringView(piece).trimmed());
        if (isText) {
            const QString text = optionText(valueText);
            // An option without a label shows its text, and the quotes only when it is empty.
            const bool unlabelled = label == valueText;
            choices.append(
                {ParamValue::string(text), unlabelled && !text.isEmpty() ? text : label});
            continue;
        }
        const std::optional<double> number = num(valueText);
        if (!number)
            return std::nullopt;
        choices.append({ParamValue::number(*number), label});
    }
    if (choices.isEmpty())
        return std::nullopt;
    return ParamKind::choice(choices);
}

ScriptSchema parse(const QString &text)
{
    ScriptSchema schema;
    QString tab = QStringLiteral("Parameters");
    QStringList seenTabs;
    QString pending;
    bool hidden = false;

    for (const QString &raw : lines(text)) {
        if (const std::optional<QString> name = ScadPatterns::includeName(raw))
            schema.includes.append(*name);
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty()) {
            pending.clear();
            continue;
        }
        if (const QRegularExpressionMatch match = tabRx().match(raw); match.hasMatch()) {
            tab = match.captured(1).trimmed();
            pending.clear();
            hidden = tab.toLower() == QLatin1String("hidden");
            if (!hidden && !seenTabs.contains(tab))
                seenTabs.append(tab);
            continue;
        }
        if (trimmed.startsWith(QLatin1String("//"))) {
            pending = trimmed.mid(2).trimmed();
            continue;
        }
        const qsizetype comment = trimmed.indexOf(QLatin1String("//"));
        if (QStringView(trimmed).left(comment < 0 ? trimmed.size() : comment).contains(u'{'))
            break;
        if (hidden) {
            pending.clear();
            continue;
        }
        const QRegularExpressionMatch match = paramRx().match(raw);
        const std::optional<ParamValue> parsed
            = match.hasMatch() ? value(match.captured(2)) : std::nullopt;
        if (!parsed) {
            pending.clear();
            continue;
        }
        if (tab == QLatin1String("Parameters") && !seenTabs.contains(tab))
            seenTabs.append(tab);
        schema.parameters.append(parameterOf(match, *parsed, tab, pending));
        pending.clear();
    }

    QSet<QString> used;
    for (const Parameter &parameter : schema.parameters)
        used.insert(parameter.tab);
    for (const QString &name : seenTabs) {
        if (used.contains(name))
            schema.tabs.append(name);
    }
    schema.plates = plates(text);
    return schema;
}

} // namespace ScadParser
