#include "WexaCore/Scripts/ParameterSets.h"

#include "WexaCore/Scripts/DefineError.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Scripts/SideFile.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/NaturalOrder.h"
#include "WexaCore/Support/NumberText.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// The numbers of a JSON array whose elements are all numbers or switches (counted 1 and 0).
std::optional<QList<double>> arrayNumbers(const QJsonArray &array)
{
    QList<double> numbers;
    for (const QJsonValue &element : array) {
        if (element.isBool())
            numbers.append(element.toBool() ? 1 : 0);
        else if (element.isDouble())
            numbers.append(element.toDouble());
        else
            return std::nullopt;
    }
    return numbers;
}

QString numbersText(const QList<double> &numbers)
{
    QStringList texts;
    for (double number : numbers)
        texts.append(ParamValue::format(number));
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

[[noreturn]] void cannotRead(const QString &path, const QString &why)
{
    throw FileError(
        QStringLiteral("Cannot read “%1”. %2.").arg(QDir::toNativeSeparators(path), why));
}

} // namespace

ParameterSets::Failure::Failure(QString fileName, QString message)
    : TolvanError(std::move(message))
    , m_fileName(std::move(fileName))
{ }

ParameterSets::Failure ParameterSets::Failure::unreadable(const QString &fileName)
{
    return Failure(fileName,
        fileName
            + QStringLiteral(" is not a parameter-set file. Fix it or move "
                             "it out of the way, then reopen the model."));
}

const ParameterSets &ParameterSets::empty()
{
    static const ParameterSets none;
    return none;
}

QStringList ParameterSets::names() const
{
    QStringList names = sets.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int order = NaturalOrder::compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

QString ParameterSets::url(const QString &scriptPath)
{
    return SideFile::besideScript(scriptPath, QStringLiteral("json"));
}

std::optional<QJsonObject> ParameterSets::topLevel(const QString &path)
{
    const RegularFile::Read file = RegularFile::read(path, readCap);
    switch (file.status) {
    case RegularFile::Read::Status::missing:
        return std::nullopt;
    case RegularFile::Read::Status::notRegular:
        cannotRead(path, QStringLiteral("It is not a regular file"));
    case RegularFile::Read::Status::tooLarge:
        cannotRead(path,
            QStringLiteral("It is %1 MB, past the %2 MB limit")
                .arg(file.size / 1000000)
                .arg(readCap / 1000000));
    case RegularFile::Read::Status::failed:
        cannotRead(path, file.reason);
    case RegularFile::Read::Status::ok:
        break;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes);
    if (!document.isObject())
        throw Failure::unreadable(QFileInfo(path).fileName());
    return document.object();
}

ParameterSets ParameterSets::read(const QString &path)
{
    const std::optional<QJsonObject> top = topLevel(path);
    if (!top)
        return empty();
    ParameterSets read;
    const QJsonObject all = top->value(QStringLiteral("parameterSets")).toObject();
    for (auto set = all.begin(); set != all.end(); ++set) {
        if (!set.value().isObject())
            continue;
        QMap<QString, QString> &texts = read.sets[set.key()];
        const QJsonObject members = set.value().toObject();
        for (auto member = members.begin(); member != members.end(); ++member) {
            if (const std::optional<QString> memberText = text(member.value()))
                texts.insert(member.key(), *memberText);
        }
    }
    return read;
}

ParameterSets::Converted ParameterSets::values(
    const QString &setName, const ScriptSchema &schema) const
{
    Converted converted;
    const auto set = sets.constFind(setName);
    if (set == sets.constEnd())
        return converted;
    for (const Parameter &parameter : schema.parameters) {
        const auto member = set->constFind(parameter.name);
        if (member == set->constEnd() || converted.values.contains(parameter.name))
            continue;
        // With two parameters of one name, values go to the later one.
        const Parameter &target = *schema.parameter(parameter.name);
        if (const std::optional<ParamValue> value = ParameterSets::value(*member, target))
            converted.values.insert(parameter.name, *value);
        else
            converted.skipped.append(parameter.name);
    }
    for (auto member = set->begin(); member != set->end(); ++member) {
        if (!schema.parameter(member.key()))
            converted.skipped.append(member.key());
    }
    std::sort(converted.skipped.begin(), converted.skipped.end(),
        [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return converted;
}

std::optional<QString> ParameterSets::text(const QJsonValue &json)
{
    if (json.isString())
        return json.toString();
    if (json.isBool())
        return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (json.isDouble())
        return ParamValue::format(json.toDouble());
    if (json.isArray()) {
        if (const std::optional<QList<double>> numbers = arrayNumbers(json.toArray()))
            return numbersText(*numbers);
    }
    return std::nullopt;
}

QString ParameterSets::text(const ParamValue &value)
{
    switch (value.kind()) {
    case ParamValue::Case::number:
        return ParamValue::format(*value.asNumber());
    case ParamValue::Case::boolean:
        return *value.asBool() ? QStringLiteral("true") : QStringLiteral("false");
    case ParamValue::Case::string:
        return *value.asString();
    case ParamValue::Case::vector:
        return numbersText(*value.asVector());
    }
    return {};
}

std::optional<ParamValue> ParameterSets::value(const QString &text, const Parameter &parameter)
{
    const QString trimmed = text.trimmed();
    std::optional<ParamValue> value;
    switch (parameter.kind.type()) {
    case ParamKind::Type::slider:
    case ParamKind::Type::number:
        if (const std::optional<double> number = NumberText::parse(trimmed))
            value = ParamValue::number(*number);
        break;
    case ParamKind::Type::toggle:
        if (trimmed == QLatin1String("true") || trimmed == QLatin1String("1"))
            value = ParamValue::boolean(true);
        else if (trimmed == QLatin1String("false") || trimmed == QLatin1String("0"))
            value = ParamValue::boolean(false);
        break;
    case ParamKind::Type::text:
    case ParamKind::Type::color:
    case ParamKind::Type::font:
        value = ParamValue::string(trimmed);
        break;
    case ParamKind::Type::vector:
        value = vector(trimmed);
        break;
    case ParamKind::Type::choice: {
        const QList<ParamOption> &options = parameter.kind.options();
        const QString candidate
            = trimmed.startsWith(QLatin1Char('"')) ? trimmed.mid(1, trimmed.size() - 2) : trimmed;
        for (const QString &wanted : {candidate, trimmed}) {
            const auto found
                = std::find_if(options.begin(), options.end(), [&](const ParamOption &option) {
                      return ParameterSets::text(option.value) == wanted;
                  });
            if (found != options.end()) {
                value = found->value;
                break;
            }
        }
        break;
    }
    }
    if (!value)
        return std::nullopt;
    try {
        Defines::check(parameter, *value);
    } catch (const DefineError &) {
        return std::nullopt;
    }
    return value;
}

std::optional<ParamValue> ParameterSets::vector(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isArray()) {
        const std::optional<QList<double>> numbers = arrayNumbers(document.array());
        if (!numbers || numbers->isEmpty())
            return std::nullopt;
        return ParamValue::vector(*numbers);
    }
    QStringView rest(text);
    while (rest.startsWith(QLatin1Char('[')) || rest.startsWith(QLatin1Char(']')))
        rest = rest.mid(1);
    while (rest.endsWith(QLatin1Char('[')) || rest.endsWith(QLatin1Char(']')))
        rest.chop(1);
    QList<double> numbers;
    for (QStringView piece : rest.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<double> number = NumberText::parse(piece.trimmed());
        if (!number)
            return std::nullopt;
        numbers.append(*number);
    }
    if (numbers.isEmpty())
        return std::nullopt;
    return ParamValue::vector(numbers);
}
