#include "ToolImage.h"

QJsonObject ToolImage::toJson() const
{
    return {{QStringLiteral("mimeType"), mimeType},
            {QStringLiteral("base64"), base64},
            {QStringLiteral("path"), path}};
}

std::optional<ToolImage> ToolImage::fromJson(const QJsonObject &object)
{
    const QJsonValue mimeType = object.value(QStringLiteral("mimeType"));
    const QJsonValue base64 = object.value(QStringLiteral("base64"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    if (!mimeType.isString() || !base64.isString() || !path.isString())
        return std::nullopt;
    return ToolImage{mimeType.toString(), base64.toString(), path.toString()};
}
