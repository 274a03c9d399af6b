/*
 * Keeps copies of attached files in a project's uploads folder and turns stored pictures into chat
 * turns. add() runs its checks on the picked file before it touches the project, then makes the
 * folder and copies under a free name. holds() is the gate that add() and remove() share: it
 * decides by resolved paths whether a path really lies in the uploads folder. Refusals in add()
 * are thrown as errors, while imageTurns() collects its failures as text beside the turns that
 * worked.
 */
#include "WexaCore/Agent/AttachmentStore.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Meshes/ImageFile.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/ModelError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace AttachmentStore {

namespace {

// Marked noreturn because add() relies on it: the lines after a refusal dereference optionals that
// the check has just found to be set.
[[noreturn]] void refuse(const QString &message)
{
    throw ModelError::refused(message);
}

QString uploadsName()
{
    return QString::fromLatin1(folderName);
}

// A picture when the type registered for the name's extension is an image type; the content
// is not looked at.
bool isImage(const QMimeType &type)
{
    if (type.name().startsWith(QLatin1String("image/")))
        return true;
    // A type can be derived from an image type without having an image/ name itself, so its
    // ancestors count too.
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.cbegin(), ancestors.cend(),
        [](const QString &name) { return name.startsWith(QLatin1String("image/")); });
}

// Where the extension starts, split at the last dot as path extensions are; -1 for a name with
// no dot, or whose last dot leads it or ends it.
qsizetype extensionDot(const QString &name)
{
    // For "a.tar.gz" this is 5, the dot before "gz". ".bashrc" and "notes." both give -1.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 || dot == name.size() - 1 ? -1 : dot;
}

// "<stem>-<n>.<extension>", or "<name>-<n>" without an extension.
QString numbered(const QString &name, int number)
{
    // "photo.png" with 2 gives "photo-2.png"; ".env" has no extension by the rule above and gives
    // ".env-2".
    const qsizetype dot = extensionDot(name);
    const QString suffix = QLatin1Char('-') + QString::number(number);
    if (dot < 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

// The type registered for the name's extension alone: a whole name the database knows
// ("Makefile") has no extension, so no type.
std::optional<QMimeType> typeOfExtension(const QString &name)
{
    const qsizetype dot = extensionDot(name);
    if (dot < 0)
        return std::nullopt;
    // The stem is replaced by "file" so that patterns for whole names or longer endings cannot
    // match: "a.tar.gz" is looked up as "file.gz". MatchExtension keeps the lookup from opening a
    // file.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(
        QStringLiteral("file") + name.mid(dot), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type;
}

// exists() follows links and is false for a dangling one, so links are asked about separately; the
// name is occupied all the same.
bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

std::optional<QString> folder(const QString &scriptPath)
{
    const std::optional<QString> project = Library::projectFolder(scriptPath);
    if (!project)
        return std::nullopt;
    return *project + QLatin1Char('/') + uploadsName();
}

bool holds(const QString &scriptPath, const QString &path)
{
    const std::optional<QString> project = Library::projectFolder(scriptPath);
    if (!project || !QDir::isAbsolutePath(path))
        return false;
    const QString uploads = Library::identity(*project + QLatin1Char('/') + uploadsName());
    // If docs, agent or uploads is a link, the resolved folder differs from the resolved project
    // plus the plain name, and nothing counts as held.
    if (uploads != Library::identity(*project) + QLatin1Char('/') + uploadsName())
        return false;
    // The closing slash keeps a sibling such as uploads-old from matching, and also means that the
    // folder itself is not held.
    return Library::identity(path).startsWith(uploads + QLatin1Char('/'));
}

AgentAttachment add(const QString &pickedPath, const QString &scriptPath)
{
    const QFileInfo picked(pickedPath);
    const QString name = picked.fileName();
    if (!picked.exists())
        refuse(name + QStringLiteral(" is not there any more."));
    if (picked.isDir())
        refuse(name + QStringLiteral(" is a folder. Pick a file."));
    // Only a regular file has a size to send; a pipe or a device reads as empty.
    const qint64 bytes = picked.isFile() ? picked.size() : 0;
    if (bytes <= 0)
        refuse(name + QStringLiteral(" is empty, so there is nothing to send."));

    const std::optional<QMimeType> type = typeOfExtension(name);
    const bool image = type && isImage(*type);
    // The extension picks the limit: a 5,000,000-byte .png passes, while a .zip of that size is
    // refused with "is 5 MB. The limit is 2 MB."
    const qint64 cap = image ? imageCap : fileCap;
    if (bytes > cap) {
        refuse(name + QStringLiteral(" is ") + QString::number(bytes / 1'000'000)
            + QStringLiteral(" MB. The limit is ") + QString::number(cap / 1'000'000)
            + QStringLiteral(" MB."));
    }

    const std::optional<QString> uploads = folder(scriptPath);
    if (!uploads)
        refuse(name
            + QStringLiteral(" needs a project: what you attach is kept in the project "
                             "folder."));
    const QString cannotMake
        = QStringLiteral("Could not make ") + uploadsName() + QStringLiteral(" in the project: ");
    // A link on the way would put the copy, and later deletions, outside the project: look
    // before anything is made, and again once it is there.
    const auto refuseLinks = [&] {
        // The "/x" stands for some file in the folder, because holds() accepts only paths below
        // it. No such file has to exist.
        if (!holds(scriptPath, *uploads + QStringLiteral("/x")))
            refuse(cannotMake + QStringLiteral("part of it is a symbolic link."));
    };
    refuseLinks();
    std::error_code error;
    // The error_code overload reports a failure through `error` instead of throwing, so it can
    // become a refusal with a sentence for the user. A folder that is already there is no error.
    std::filesystem::create_directories(QFile::encodeName(*uploads).toStdString(), error);
    if (error)
        refuse(cannotMake + QString::fromLocal8Bit(error.message()));
    if (!QFileInfo(*uploads).isDir())
        refuse(cannotMake + QStringLiteral("a file of that name is in the way."));
    refuseLinks();

    QString copy = *uploads + QLatin1Char('/') + name;
    // Counting starts at 2 because the plain name is the first copy. With photo.png and
    // photo-2.png taken, the copy becomes photo-3.png.
    for (int number = 2; taken(copy); ++number)
        copy = *uploads + QLatin1Char('/') + numbered(name, number);
    QFile source(pickedPath);
    // QFile::copy() does not overwrite, so a file that appears under this name after the loop
    // makes the copy fail rather than be replaced.
    if (!source.copy(copy)) {
        refuse(QStringLiteral("Could not copy ") + name + QStringLiteral(" into the project: ")
            + source.errorString());
    }
    const QString mimeType = type ? type->name() : QStringLiteral("application/octet-stream");
    // The record keeps the picked name for display while its path may carry a number: name
    // photo.png, path ending in photo-2.png.
    return {QUuid::createUuid(), name, copy,
        image ? AgentAttachment::Kind::image : AgentAttachment::Kind::file, mimeType, bytes};
}

void remove(const AgentAttachment &attachment, const QString &scriptPath,
    const QList<AgentMessage> &messages)
{
    if (!holds(scriptPath, attachment.path))
        return;
    // Resolved paths are compared so that two spellings of the same file count as one, and a copy
    // that a message still needs stays.
    const QString copy = Library::identity(attachment.path);
    for (const AgentMessage &message : messages) {
        for (const AgentAttachment &carried : message.attachments) {
            if (Library::identity(carried.path) == copy)
                return;
        }
    }
    QFile::remove(attachment.path);
}

ImageTurns imageTurns(const AgentMessage &message)
{
    ImageTurns result;
    for (const AgentAttachment &attachment : message.attachments) {
        if (attachment.kind != AgentAttachment::Kind::image)
            continue;
        // The try sits inside the loop so that one unreadable picture adds a failure and the rest
        // still load.
        try {
            ImageFile::Loaded loaded = ImageFile::load(attachment.path);
            ChatTurn turn = ChatTurn::user(QStringLiteral("The picture at ") + attachment.path
                + QStringLiteral(". Look at it before you answer."));
            turn.image = std::move(loaded.image);
            result.turns.append(std::move(turn));
        } catch (const TolvanError &error) {
            result.failures.append(
                attachment.name + QStringLiteral(" could not be read: ") + error.message());
        }
    }
    return result;
}

} // namespace AttachmentStore
