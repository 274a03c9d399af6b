#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A file or picture the user attached to a chat message, as the copy kept in the project's
// uploads folder. The record names the copy; the picked file is never used again.
struct AgentAttachment
{
    enum class Kind { image, file };

    QUuid id;
    // The picked file's own name, kept also when the copy got another one.
    QString name;
    // The full path of the copy in the project's uploads folder.
    QString path;
    Kind kind = Kind::file;
    QString mimeType;
    // The size of the picked file when it was attached.
    qint64 bytes = 0;

    double megabytes() const { return double(bytes) / 1'000'000; }
    // "2.5 MB" from a million bytes up, else whole kilobytes truncated, at least "1 KB".
    QString size() const;
    // The line the model reads about the attachment: its path, kind and size, and the tool
    // that opens it again.
    QString line() const;

    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(QStringView name);

    QJsonObject toJson() const;
    // All six keys are required, of their types; other keys are ignored. Nothing, with `error`
    // set to a fragment that names the key, for anything else.
    static std::optional<AgentAttachment> fromJson(
        const QJsonObject &object, QString *error = nullptr);

    friend bool operator==(const AgentAttachment &, const AgentAttachment &) = default;
};

size_t qHash(const AgentAttachment &attachment, size_t seed = 0);
QDebug operator<<(QDebug debug, const AgentAttachment &attachment);
