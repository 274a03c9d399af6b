#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A picture handed to a model with a turn. Only the MIME type and the Base64 data reach a
// provider; the path says where the picture came from and is never sent.
struct ToolImage
{
    QString mimeType;
    // The picture's bytes as standard Base64 without line breaks.
    QString base64;
    QString path;

    QJsonObject toJson() const;
    // All three keys are required.
    static std::optional<ToolImage> fromJson(const QJsonObject &object);

    friend bool operator==(const ToolImage &, const ToolImage &) = default;
};
