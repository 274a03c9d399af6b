#include "WexaCore/Agent/ToolResults.h"

#include "WexaCore/Support/Json.h"

#include <QTimeZone>

namespace {

constexpr qsizetype tailLines = 40;

} // namespace

namespace AgentTools {

// Qt's writer escapes no "/" and always writes valid UTF-8, so the bytes are the answer.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(Json::compact(object));
}

QString json(const QJsonArray &array)
{
    return QString::fromUtf8(Json::compact(array));
}

QString iso(const QDateTime &date)
{
    return date.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString fileStamp(const QDateTime &date)
{
    return iso(date).replace(QLatin1Char(':'), QLatin1Char('-'));
}

QString logTail(const QString &log)
{
    const QStringList lines = log.split(QLatin1Char('\n'));
    if (lines.size() <= tailLines)
        return log;
    return lines.sliced(lines.size() - tailLines).join(QLatin1Char('\n'));
}

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace AgentTools
