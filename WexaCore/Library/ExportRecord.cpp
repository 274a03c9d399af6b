#include "WexaCore/Library/ExportRecord.h"

#include "WexaCore/Library/StoreDate.h"
#include "WexaCore/Support/Json.h"

#include <QHashFunctions>

QJsonObject ExportRecord::toJson() const
{
    return {{QStringLiteral("date"), StoreDate::seconds(date)}, {QStringLiteral("format"), format},
        {QStringLiteral("path"), path}};
}

std::optional<ExportRecord> ExportRecord::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const std::optional<double> seconds = Json::finiteNumber(object.value(QLatin1String("date")));
    const QJsonValue format = object.value(QLatin1String("format"));
    const QJsonValue path = object.value(QLatin1String("path"));
    if (!seconds || !format.isString() || !path.isString())
        return std::nullopt;
    const std::optional<QDateTime> date = StoreDate::date(*seconds);
    if (!date)
        return std::nullopt;
    return ExportRecord {*date, format.toString(), path.toString()};
}

size_t qHash(const ExportRecord &record, size_t seed)
{
    return qHashMulti(seed, record.date, record.format, record.path);
}
