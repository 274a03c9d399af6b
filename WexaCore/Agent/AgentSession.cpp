/*
 * Stores the chat of one script as a JSON file in its project's docs/agent folder, and loads,
 * removes or moves that file. filePath() is the single place that maps a script to its chat file,
 * and each file operation starts there; a script without a project folder has no chat. load() and
 * save() judge an existing file by the same size limit and the same parser, so a regular file that
 * one cannot read is what the other keeps aside instead of replacing. Reading is all or nothing:
 * one bad message fails the whole session.
 */
#include "WexaCore/Agent/AgentSession.h"

#include "WexaCore/Agent/AttachmentStore.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/NoReplaceMove.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/FileError.h"
#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

// The internet date-time form with whole seconds: "2025-01-31T12:34:56Z" as written, or with
// an offset ("+01:00") as another writer of the same form may put it.
std::optional<QDateTime> readDate(const QJsonValue &value)
{
    // Qt's ISO parser accepts more than this form, such as a date without a time, so the shape is
    // checked first. The pattern does not check ranges: month 13 passes it and is caught by
    // isValid() below.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    // The offset is folded in here, which can change the day: "2025-01-31T00:30:00+01:00" becomes
    // 2025-01-30 at 23:30 UTC.
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODate).toUTC();
    // An offset can carry a date past the years that the written form holds.
    if (!date.isValid() || date.date().year() < 1 || date.date().year() > 9999)
        return std::nullopt;
    return date;
}

QString writeDate(const QDateTime &date)
{
    // Converting to UTC gives the text its closing Z, which readDate() requires when there is no
    // offset. Milliseconds are dropped, so a time of 12:34:56.789 comes back as 12:34:56 and does
    // not equal the one in memory.
    QDateTime utc = date.toUTC();
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

QString quoted(const QString &path)
{
    return QStringLiteral("“") + QDir::toNativeSeparators(path) + QStringLiteral("”");
}

// Keeps only the attachments that lie inside the uploads folder of the script's project.
void dropForeignAttachments(AgentSession &session, const QString &scriptPath)
{
    // Changes the session in memory only: the message and its text stay, and the file keeps the
    // dropped entries until the session is saved again. load() applies this, while fromJson()
    // alone does not.
    for (AgentMessage &message : session.messages) {
        message.attachments.removeIf([&scriptPath](const AgentAttachment &attachment) {
            return !AttachmentStore::holds(scriptPath, attachment.path);
        });
    }
}

} // namespace

std::optional<QString> AgentSession::filePath(const QString &scriptPath)
{
    const std::optional<QString> project = Library::projectFolder(scriptPath);
    if (!project)
        return std::nullopt;
    const QString fileName = QFileInfo(scriptPath).fileName();
    // Cuts at the last dot, so "lid.v2.scad" gives the stem "lid.v2". A dot in first place is not
    // an extension: ".scad" keeps its whole name.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    // In a project at /p, the script main.scad has its chat in /p/docs/agent/session.json, and
    // lid.scad in /p/docs/agent/session-lid.json.
    const QString name = stem == QLatin1String("main")
        ? QStringLiteral("session.json")
        : QStringLiteral("session-") + stem + QStringLiteral(".json");
    return *project + QStringLiteral("/docs/agent/") + name;
}

QByteArray AgentSession::toJson() const
{
    QJsonArray array;
    for (const AgentMessage &message : messages)
        array.append(message.toJson());
    // The saved time is written as the session holds it; neither this nor save() sets it to the
    // present, so the caller does that beforehand.
    return Json::pretty(QJsonObject {{QStringLiteral("messages"), array},
        {QStringLiteral("saved"), writeDate(saved)}, {QStringLiteral("script"), script}});
}

std::optional<AgentSession> AgentSession::fromJson(const QByteArray &bytes, QString *error)
{
    const auto fail = [error](QString why) {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    QString problem;
    const std::optional<QJsonObject> object = Json::parseObject(bytes, &problem);
    if (!object)
        return fail(problem + QLatin1Char('.'));
    const QJsonValue script = object->value(QStringLiteral("script"));
    const QJsonValue messages = object->value(QStringLiteral("messages"));
    if (!script.isString())
        return fail(QStringLiteral("It has no \"script\" text, so it is not a chat file."));
    if (!messages.isArray())
        return fail(QStringLiteral("It has no \"messages\" list, so it is not a chat file."));
    const std::optional<QDateTime> saved = readDate(object->value(QStringLiteral("saved")));
    if (!saved) {
        return fail(QStringLiteral("Its \"saved\" is not a date such as "
                                   "2025-01-31T12:34:56Z."));
    }
    AgentSession session {script.toString(), *saved, {}};
    const QJsonArray array = messages.toArray();
    for (qsizetype index = 0; index < array.size(); ++index) {
        std::optional<AgentMessage> message;
        if (array.at(index).isObject())
            message = AgentMessage::fromJson(array.at(index).toObject(), &problem);
        else
            problem = QStringLiteral("it is not an object");
        // The count in the sentence starts at 1: a number in the third place of the array gives
        // "Its message 3 does not read: it is not an object."
        if (!message)
            return fail(
                QStringLiteral("Its message %1 does not read: %2.").arg(index + 1).arg(problem));
        session.messages.append(std::move(*message));
    }
    return session;
}

// None has two meanings. With no project folder or no file, `problem` is left untouched; with a
// file that cannot be read, it is set. A caller that wants to tell them apart must pass in an
// empty string.
std::optional<AgentSession> AgentSession::load(const QString &scriptPath, QString *problem)
{
    const std::optional<QString> path = filePath(scriptPath);
    if (!path)
        return std::nullopt;
    const RegularFile::Read read = RegularFile::read(*path, maxFile);
    if (read.status == RegularFile::Read::Status::missing)
        return std::nullopt;
    QString why;
    std::optional<AgentSession> session;
    if (read.ok())
        session = fromJson(read.bytes, &why);
    else
        why = RegularFile::problem(read, maxFile);
    if (!session) {
        if (problem)
            *problem = QStringLiteral("Cannot read the chat in ") + quoted(*path)
                + QStringLiteral(". ") + why;
        return std::nullopt;
    }
    dropForeignAttachments(*session, scriptPath);
    return session;
}

void AgentSession::save(QString *keptAside) const
{
    const std::optional<QString> path = filePath(script);
    if (!path) {
        throw ModelError::refused(
            script + QStringLiteral(" has no project folder, so the chat has nowhere to live."));
    }
    // Serialised before the disk is touched. The old file is then checked and, if need be, kept
    // aside, and the write comes last, so a throw on the way leaves no half-finished replacement.
    const QByteArray bytes = toJson();
    // A file that is there but does not read may be someone's chat: keep it, do not replace it.
    const QFileInfo existing(*path);
    if (existing.exists() && !existing.isSymLink()) {
        const RegularFile::Read read = RegularFile::read(*path, maxFile);
        // Too large, unreadable and badly formed all count as not reading. `keptAside` is set only
        // in this case, so an unchanged string tells the caller that nothing was put aside.
        if (!read.ok() || !fromJson(read.bytes)) {
            const std::optional<QString> aside = AtomicFile::keepAside(*path);
            if (!aside) {
                throw FileError(QStringLiteral("Cannot keep the unreadable chat file ")
                    + quoted(*path) + QStringLiteral(" aside, so it was not replaced."));
            }
            if (keptAside)
                *keptAside = *aside;
        }
    }
    AtomicFile::write(*path, bytes);
}

void AgentSession::remove(const QString &scriptPath)
{
    // With no project folder there is nothing to delete, and a chat file that does not exist is no
    // error.
    if (const std::optional<QString> path = filePath(scriptPath))
        QFile::remove(*path);
}

void AgentSession::move(const QString &from, const QString &to)
{
    if (from == to)
        return;
    const std::optional<QString> source = filePath(from);
    const std::optional<QString> target = filePath(to);
    // Different script paths can share one chat file, since the extension is not part of its name;
    // there is then nothing to move.
    if (!source || !target || *source == *target)
        return;
    const QFileInfo old(*source);
    // exists() follows links and is false for one whose target is gone, so the second test lets
    // such a link move along too.
    if (!old.exists() && !old.isSymLink())
        return;
    // The target project may never have had a chat, and a move into a missing folder would fail.
    QDir().mkpath(QFileInfo(*target).absolutePath());
    // Never onto a chat that is already there, even one that appeared a moment ago.
    NoReplaceMove::move(*source, *target);
}

QDebug operator<<(QDebug debug, const AgentSession &session)
{
    QDebugStateSaver saver(debug);
    return debug.nospace() << "AgentSession(" << session.script << ", " << session.saved << ", "
                           << session.messages << ')';
}
