#include "WexaCore/Meshes/ToolImage.h"

QString ToolImage::dataURL() const
{
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") + base64;
}

double ToolImage::megabytes() const
{
    return double(base64.size()) * 3 / 4 / 1'000'000;
}

QJsonObject ToolImage::toJson() const
{
    return {{QStringLiteral("mimeType"), mimeType}, {QStringLiteral("base64"), base64},
        {QStringLiteral("path"), path}};
}

std::optional<ToolImage> ToolImage::fromJson(const QJsonObject &object)
{
    const QJsonValue mime = object.value(QStringLiteral("mimeType"));
    const QJsonValue data = object.value(QStringLiteral("base64"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    if (!mime.isString() || !data.isString() || !path.isString())
        return std::nullopt;
    return ToolImage {mime.toString(), data.toString(), path.toString()};
}
