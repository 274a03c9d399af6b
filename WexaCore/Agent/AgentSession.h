#pragma once

#include "WexaCore/Agent/AgentMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A script's stored chat, kept in its project so that it survives a restart and travels with
// the folder: docs/agent/session.json for a script named main, else
// docs/agent/session-<stem>.json. A loose script has no chat file. Synchronous file work that
// keeps no state; called on the main thread.
struct AgentSession
{
    // The script's full path, as the chat keys its threads.
    QString script;
    QDateTime saved;
    // Oldest first.
    QList<AgentMessage> messages;

    // A larger file is not read: no chat grows that far, and reading it would fill memory.
    static constexpr qint64 maxFile = 64 * 1024 * 1024;

    // Where the chat of the script lies; nothing for a loose script.
    static std::optional<QString> filePath(const QString &scriptPath);

    // The saved chat of the script, or nothing: a loose script, no file, a file that cannot be
    // read or does not decode. For a file that is there but unusable, `problem` receives the
    // sentence that says why. Attachments whose copies do not lie inside the project's uploads
    // folder are dropped from their messages, so nothing outside it is ever read through them.
    // The stored "script" is not compared with the one asked for.
    static std::optional<AgentSession> load(const QString &scriptPath, QString *problem = nullptr);

    // Replaces the chat file of `script` atomically, creating docs/agent when needed. A file
    // there that does not decode is first moved aside (session.json.unreadable, …) rather than
    // replaced, and `keptAside` receives its new path. Throws ModelError (refused) for a loose
    // script and FileError when the file cannot be written or kept aside.
    void save(QString *keptAside = nullptr) const;

    // Removes the script's chat file; a loose script, a missing file or a failure is ignored.
    static void remove(const QString &scriptPath);

    // Moves the chat file of a script that got a new name to where the new name's chat lies,
    // unchanged (its "script" keeps the old path until the next save). Nothing happens for
    // equal paths, a loose script on either side, a missing file, or a file already at the new
    // place; failures are ignored.
    static void move(const QString &from, const QString &to);

    // The file's bytes: one object of "messages", "saved" (ISO 8601 in UTC, whole seconds) and
    // "script", pretty, keys sorted.
    QByteArray toJson() const;
    // The session in the bytes; nothing, with `error` set to a sentence that says why, when
    // they are no JSON object, a member is missing or of the wrong type, the date is in another
    // form or a message does not decode. Other members are ignored.
    static std::optional<AgentSession> fromJson(const QByteArray &bytes, QString *error = nullptr);

    friend bool operator==(const AgentSession &, const AgentSession &) = default;
};

QDebug operator<<(QDebug debug, const AgentSession &session);
