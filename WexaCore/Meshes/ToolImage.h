#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A picture prepared for a language model: a JPEG as base64 text, with the file's path or the
// label it was given.
struct ToolImage
{
    QString mimeType;
    QString base64;
    QString path;

    // "data:image/jpeg;base64,…"
    QString dataURL() const;
    // The JPEG's size in decimal megabytes, estimated from the text.
    double megabytes() const;

    QJsonObject toJson() const;
    // Nothing unless all three members are strings.
    static std::optional<ToolImage> fromJson(const QJsonObject &object);

    friend bool operator==(const ToolImage &, const ToolImage &) = default;
};
