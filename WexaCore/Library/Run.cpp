#include "WexaCore/Library/Run.h"

#include "WexaCore/Library/RunStoreError.h"
#include "WexaCore/Library/StoreDate.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/Json.h"

#include <QHashFunctions>
#include <QJsonArray>

#include <cmath>

namespace {

[[noreturn]] void refuse(const QString &what)
{
    throw RunStoreError(
        QStringLiteral("Cannot store the build because its %1 is not a finite number.").arg(what));
}

double finite(double number, const QString &what)
{
    if (!std::isfinite(number))
        refuse(what);
    return number;
}

void requireFinite(const QString &name, const ParamValue &value)
{
    for (double number : value.numbers()) {
        if (!std::isfinite(number))
            refuse(QStringLiteral("value of “%1”").arg(name));
    }
}

// A key that may be absent or null; anything else must be of the expected kind.
bool absent(const QJsonValue &json)
{
    return json.isUndefined() || json.isNull();
}

std::optional<std::optional<QString>> optionalText(const QJsonValue &json)
{
    if (absent(json))
        return std::optional<QString>();
    if (!json.isString())
        return std::nullopt;
    return std::optional<QString>(json.toString());
}

std::optional<bool> flag(const QJsonValue &json)
{
    if (absent(json))
        return false;
    if (!json.isBool())
        return std::nullopt;
    return json.toBool();
}

struct ValuesRead
{
    ParamValues held;
    QMap<QString, StoredValue> stored;
};

std::optional<ValuesRead> valuesFrom(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    ValuesRead values;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::optional<ParamValue> value = ParamValue::fromJson(it.value()))
            values.held.insert(it.key(), *value);
        else if (std::optional<StoredValue> stored = StoredValue::fromJson(it.value()))
            values.stored.insert(it.key(), *stored);
        else
            return std::nullopt;
    }
    return values;
}

std::optional<QList<double>> sizeFrom(const QJsonValue &json)
{
    if (!json.isArray())
        return std::nullopt;
    QList<double> size;
    for (const QJsonValue &element : json.toArray()) {
        const std::optional<double> number = Json::finiteNumber(element);
        if (!number)
            return std::nullopt;
        size.append(*number);
    }
    return size;
}

std::optional<QList<ExportRecord>> exportsFrom(const QJsonValue &json)
{
    if (absent(json))
        return QList<ExportRecord>();
    if (!json.isArray())
        return std::nullopt;
    QList<ExportRecord> exports;
    for (const QJsonValue &element : json.toArray()) {
        std::optional<ExportRecord> record = ExportRecord::fromJson(element);
        if (!record)
            return std::nullopt;
        exports.append(*record);
    }
    return exports;
}

std::optional<qint64> wholeNumber(const QJsonValue &json)
{
    const std::optional<double> number = Json::finiteNumber(json);
    // Within the doubles that hold every integer exactly.
    if (!number || *number != std::trunc(*number) || std::fabs(*number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(*number);
}

} // namespace

bool Run::isBuild(const ParamValues &values, bool preview, const std::optional<QString> &source,
    const std::optional<QDateTime> &scriptModified) const
{
    return this->preview == preview && isBuildOfValues(values, source, scriptModified);
}

bool Run::hasValues(const ParamValues &values) const
{
    if (values.size() != this->values.size() + storedValues.size())
        return false;
    for (auto it = this->values.cbegin(); it != this->values.cend(); ++it) {
        const auto found = values.constFind(it.key());
        if (found == values.cend() || !(*found == it.value()))
            return false;
    }
    for (auto it = storedValues.cbegin(); it != storedValues.cend(); ++it) {
        const auto found = values.constFind(it.key());
        if (found == values.cend() || !it->holds(*found))
            return false;
    }
    return true;
}

bool Run::hasValues(const ScriptSchema &schema, const ParamValues &wanted) const
{
    // The held values laid over the defaults as the schema lays them; a stored value that fits
    // its parameter is compared by its reference, one that does not leaves the default.
    ParamValues laid = schema.values(values);
    if (laid.size() != wanted.size())
        return false;
    for (auto it = laid.cbegin(); it != laid.cend(); ++it) {
        const auto found = wanted.constFind(it.key());
        if (found == wanted.cend())
            return false;
        const auto stored = storedValues.constFind(it.key());
        const Parameter *parameter = schema.parameter(it.key());
        if (stored != storedValues.cend() && parameter && Defines::fits(*parameter, *stored)) {
            if (!stored->holds(*found))
                return false;
        } else if (!(*found == it.value())) {
            return false;
        }
    }
    return true;
}

bool Run::isBuildOfValues(const ParamValues &values, const std::optional<QString> &source,
    const std::optional<QDateTime> &scriptModified) const
{
    if (!hasValues(values))
        return false;
    if (sourceHash && source)
        return *sourceHash == *source;
    if (scriptModified)
        return date >= *scriptModified;
    return false;
}

QJsonObject Run::toJson() const
{
    QJsonObject values;
    for (auto it = this->values.begin(); it != this->values.end(); ++it) {
        requireFinite(it.key(), it.value());
        values.insert(it.key(), it.value().toJson());
    }
    for (auto it = storedValues.begin(); it != storedValues.end(); ++it)
        values.insert(it.key(), it.value().toJson());
    QJsonArray size;
    for (double extent : this->size)
        size.append(finite(extent, QStringLiteral("size")));
    QJsonArray exports;
    for (const ExportRecord &record : this->exports)
        exports.append(record.toJson());

    QJsonObject object {
        {QStringLiteral("id"), Json::uuidText(id)},
        {QStringLiteral("scriptPath"), scriptPath},
        {QStringLiteral("date"), StoreDate::seconds(date)},
        {QStringLiteral("values"), values},
        {QStringLiteral("duration"), finite(duration, QStringLiteral("duration"))},
        {QStringLiteral("size"), size},
        {QStringLiteral("triangleCount"), triangleCount},
        {QStringLiteral("exports"), exports},
        {QStringLiteral("pinned"), pinned},
        {QStringLiteral("preview"), preview},
        {QStringLiteral("imported"), imported},
    };
    if (name)
        object.insert(QStringLiteral("name"), *name);
    if (stack)
        object.insert(QStringLiteral("stack"), Json::uuidText(*stack));
    if (stackName)
        object.insert(QStringLiteral("stackName"), *stackName);
    if (sourceHash)
        object.insert(QStringLiteral("sourceHash"), *sourceHash);
    if (note)
        object.insert(QStringLiteral("note"), *note);
    return object;
}

std::optional<Run> Run::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const auto field = [&object](const char *key) { return object.value(QLatin1String(key)); };

    const std::optional<QUuid> id = Json::uuid(field("id"));
    const QJsonValue scriptPath = field("scriptPath");
    const std::optional<double> seconds = Json::finiteNumber(field("date"));
    const std::optional<QDateTime> date = seconds ? StoreDate::date(*seconds) : std::nullopt;
    std::optional<ValuesRead> values = valuesFrom(field("values"));
    const std::optional<double> duration = Json::finiteNumber(field("duration"));
    std::optional<QList<double>> size = sizeFrom(field("size"));
    const std::optional<qint64> triangleCount = wholeNumber(field("triangleCount"));
    std::optional<QList<ExportRecord>> exports = exportsFrom(field("exports"));
    const std::optional<bool> pinned = flag(field("pinned"));
    const std::optional<bool> preview = flag(field("preview"));
    const std::optional<bool> imported = flag(field("imported"));
    const auto name = optionalText(field("name"));
    const auto stackName = optionalText(field("stackName"));
    const auto sourceHash = optionalText(field("sourceHash"));
    const auto note = optionalText(field("note"));
    std::optional<std::optional<QUuid>> stack;
    if (absent(field("stack")))
        stack = std::optional<QUuid>();
    else if (const std::optional<QUuid> stackId = Json::uuid(field("stack")))
        stack = stackId;

    if (!id || !scriptPath.isString() || !date || !values || !duration || !size || !triangleCount
        || !exports || !pinned || !preview || !imported || !name || !stackName || !sourceHash
        || !note || !stack)
        return std::nullopt;
    return Run {*id, scriptPath.toString(), *date, std::move(values->held),
        std::move(values->stored), *duration, std::move(*size), *triangleCount, std::move(*exports),
        *pinned, *preview, *name, *stack, *stackName, *sourceHash, *imported, *note};
}

size_t qHash(const Run &run, size_t seed)
{
    size_t valuesHash = 0;
    for (auto it = run.values.begin(); it != run.values.end(); ++it)
        valuesHash = qHashMulti(valuesHash, it.key(), it.value());
    for (auto it = run.storedValues.begin(); it != run.storedValues.end(); ++it)
        valuesHash = qHashMulti(valuesHash, it.key(), it.value());
    size_t exportsHash = 0;
    for (const ExportRecord &record : run.exports)
        exportsHash = qHashMulti(exportsHash, record);
    const auto optionalHash
        = [](const auto &value) { return value ? qHash(*value) : size_t(0x9e3779b9); };
    return qHashMulti(seed, run.id, run.scriptPath, run.date, valuesHash, run.duration,
        qHashRange(run.size.begin(), run.size.end()), run.triangleCount, exportsHash, run.pinned,
        run.preview, optionalHash(run.name), optionalHash(run.stack), optionalHash(run.stackName),
        optionalHash(run.sourceHash), run.imported, optionalHash(run.note));
}

QDebug operator<<(QDebug debug, const Run &run)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Run(" << Json::uuidText(run.id) << ", " << run.scriptPath << ", "
                    << run.date.toString(Qt::ISODateWithMs) << ", "
                    << run.values.size() + run.storedValues.size() << " values"
                    << (run.preview ? ", preview" : "") << (run.pinned ? ", pinned" : "")
                    << (run.imported ? ", imported" : "");
    if (run.stack)
        debug << ", stack " << Json::uuidText(*run.stack);
    if (run.name)
        debug << ", name " << *run.name;
    return debug << ')';
}
