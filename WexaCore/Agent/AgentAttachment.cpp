#include "WexaCore/Agent/AgentAttachment.h"

#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/NumberText.h"

#include <QHashFunctions>

QString AgentAttachment::size() const
{
    if (bytes >= 1'000'000)
        return NumberText::fixed(megabytes(), 1) + QStringLiteral(" MB");
    return QString::number(std::max<qint64>(bytes / 1000, 1)) + QStringLiteral(" KB");
}

QString AgentAttachment::line() const
{
    const bool image = kind == Kind::image;
    return QStringLiteral("- ") + path + QStringLiteral(" \u2014 ") + kindName(kind)
        + QStringLiteral(", ") + size() + QStringLiteral(". Use ")
        + (image ? QStringLiteral("read_image") : QStringLiteral("read_file"))
        + QStringLiteral(" if you need it again.");
}

QString AgentAttachment::kindName(Kind kind)
{
    return kind == Kind::image ? QStringLiteral("image") : QStringLiteral("file");
}

std::optional<AgentAttachment::Kind> AgentAttachment::kindFromName(QStringView name)
{
    for (const Kind kind : {Kind::image, Kind::file}) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

QJsonObject AgentAttachment::toJson() const
{
    return {{QStringLiteral("id"), Json::uuidText(id)}, {QStringLiteral("name"), name},
        {QStringLiteral("path"), path}, {QStringLiteral("kind"), kindName(kind)},
        {QStringLiteral("mimeType"), mimeType}, {QStringLiteral("bytes"), bytes}};
}

std::optional<AgentAttachment> AgentAttachment::fromJson(const QJsonObject &object, QString *error)
{
    const auto fail = [error](const char *what) {
        if (error)
            *error = QString::fromUtf8(what);
        return std::nullopt;
    };
    const std::optional<QUuid> id = Json::uuid(object.value(QStringLiteral("id")));
    if (!id)
        return fail("an attachment has no \"id\" that is a UUID");
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue mimeType = object.value(QStringLiteral("mimeType"));
    if (!name.isString() || !path.isString() || !mimeType.isString())
        return fail("an attachment lacks a \"name\", \"path\" or \"mimeType\" text");
    const std::optional<Kind> kind = kindFromName(object.value(QStringLiteral("kind")).toString());
    if (!object.value(QStringLiteral("kind")).isString() || !kind)
        return fail("an attachment's \"kind\" is neither \"image\" nor \"file\"");
    const std::optional<qint64> bytes = Json::integer(object.value(QStringLiteral("bytes")));
    if (!bytes || *bytes < 0)
        return fail("an attachment's \"bytes\" is not a whole number of bytes");
    return AgentAttachment {
        *id, name.toString(), path.toString(), *kind, mimeType.toString(), *bytes};
}

size_t qHash(const AgentAttachment &attachment, size_t seed)
{
    return qHashMulti(seed, attachment.id, attachment.name, attachment.path, int(attachment.kind),
        attachment.mimeType, attachment.bytes);
}

QDebug operator<<(QDebug debug, const AgentAttachment &attachment)
{
    QDebugStateSaver saver(debug);
    return debug.nospace() << "AgentAttachment(" << attachment.id << ", " << attachment.name << ", "
                           << attachment.path << ", " << AgentAttachment::kindName(attachment.kind)
                           << ", " << attachment.mimeType << ", " << attachment.bytes << ')';
}
