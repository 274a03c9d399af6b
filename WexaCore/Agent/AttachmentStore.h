#pragma once

#include "WexaCore/Agent/AgentAttachment.h"
#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Providers/ChatTurn.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The copies of attached files, kept in the script's project under docs/agent/uploads: a picked
// file is copied there once and only the copy is used afterwards. Synchronous file work that
// keeps no state; called on the main thread.
namespace AttachmentStore {

inline constexpr auto folderName = "docs/agent/uploads";
// The largest file that is not a picture (2 MiB), and the largest picture.
inline constexpr qint64 fileCap = 2'097'152;
inline constexpr qint64 imageCap = 30'000'000;

// The uploads folder of the script's project; nothing for a loose script.
std::optional<QString> folder(const QString &scriptPath);

// Whether the path lies, as a real path with its links resolved, inside the uploads folder of
// the script's project, and that folder is itself reached without a link inside the project.
// Only such paths are ever read or deleted as attachments.
bool holds(const QString &scriptPath, const QString &path);

// Copies the picked file into the uploads folder of the script's project, under its own name
// or the first free "<stem>-2.<extension>", "<stem>-3.<extension>", …, and returns its record.
// Whether it is a picture, and its MIME type, come from the name's extension alone. Throws
// ModelError (refused) with the sentence for the user; nothing is copied then.
AgentAttachment add(const QString &pickedPath, const QString &scriptPath);

// Deletes the copy of a pending attachment, unless it lies outside the uploads folder of the
// script's project or one of the messages still carries it. Never fails.
void remove(const AgentAttachment &attachment, const QString &scriptPath,
    const QList<AgentMessage> &messages);

struct ImageTurns
{
    // One user turn per picture that loaded, in the order of the attachments.
    QList<ChatTurn> turns;
    // "<name> could not be read: <why>" for each picture that did not.
    QStringList failures;
};

// The pictures of a message as user turns that carry them, read with the bounded image loader;
// attachments that are no pictures give nothing. Never throws.
ImageTurns imageTurns(const AgentMessage &message);

} // namespace AttachmentStore
