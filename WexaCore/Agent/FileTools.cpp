#include "WexaCore/Agent/FileTools.h"

#include "WexaCore/Agent/AgentHost.h"
#include "WexaCore/Agent/ToolArguments.h"
#include "WexaCore/Agent/ToolResults.h"
#include "WexaCore/Agent/ToolSandbox.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Scripts/TextDiff.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/PerceivedText.h"
#include "WexaCore/Support/RegularFile.h"
#include "WexaCore/Support/TemporarySweep.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace {

constexpr qint64 listedCap = 5'000'000;
constexpr qint64 readCap = 400'000;
constexpr qsizetype textShown = 40'000;
constexpr qsizetype listedFiles = 300;

bool machinery(const QString &component)
{
    static const QStringList skipped {QStringLiteral(".git"), QStringLiteral(".build"),
        QStringLiteral("node_modules"), QStringLiteral("__pycache__"), QStringLiteral(".venv")};
    return component.startsWith(QLatin1Char('.')) || skipped.contains(component);
}

QString undoFolder(const QString &root)
{
    return QDir::cleanPath(root) + QStringLiteral("/.tolvan/undo");
}

// An undo copy's name: the time to the second, then, for the second and later copies made in
// that second, "." and their place among them, then "-" and the file's name. The place keeps each
// copy apart and tells the age of copies of the same second.
const QRegularExpression &copyName()
{
    static const QRegularExpression name(
        QStringLiteral("\\A(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ)(?:\\.([1-9]\\d{0,8}))?-"));
    return name;
}

// The copies in the undo folder, oldest first.
QStringList undoCopies(const QString &folder)
{
    struct Copy
    {
        QString stamp;
        int place;
        QString path;
    };
    QList<Copy> copies;
    for (const QFileInfo &entry :
        QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        const QRegularExpressionMatch match = copyName().match(entry.fileName());
        if (match.hasMatch())
            copies.append({match.captured(1), match.hasCaptured(2) ? match.captured(2).toInt() : 1,
                entry.absoluteFilePath()});
    }
    std::stable_sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        return std::tie(a.stamp, a.place) < std::tie(b.stamp, b.place);
    });
    QStringList paths;
    for (const Copy &copy : std::as_const(copies))
        paths.append(copy.path);
    return paths;
}

// A name no copy in the folder has: the first copy of a second is named by the second alone,
// later ones by their place after it.
QString freshCopy(const QString &folder, const QString &fileName)
{
    const QString stamp = AgentTools::fileStamp(QDateTime::currentDateTimeUtc());
    int place = 0;
    for (const QString &name : QDir(folder).entryList(
             {stamp + QStringLiteral("*")}, QDir::AllEntries | QDir::System | QDir::Hidden)) {
        const QRegularExpressionMatch match = copyName().match(name);
        if (match.hasMatch())
            place = std::max(place, match.hasCaptured(2) ? match.captured(2).toInt() : 1);
    }
    const QString placed
        = place == 0 ? stamp : stamp + QLatin1Char('.') + QString::number(place + 1);
    return folder + QLatin1Char('/') + placed + QLatin1Char('-') + fileName;
}

QString notThere(const QString &file)
{
    return QFileInfo(file).fileName() + QStringLiteral(" is not there. Call list_files.");
}

// The current text of a file the agent rewrites, read as the window opens a script; a missing
// one counts as empty. One that cannot be read is refused, so it is never replaced unseen.
QString currentText(const QString &file, const QString &path)
{
    try {
        return SourceFile::read(file, SourceFile::limit);
    } catch (const SourceFile::Failure &failure) {
        if (failure.kind() == SourceFile::Failure::Kind::missing)
            return {};
        throw ModelError::unreadable(path, failure.reason());
    }
}

// The agent writes ordinary project files only: nothing in a hidden folder (the repository, our
// own undo copies), no hidden file and no program.
void refuseMachinery(const QString &root, const QString &file, const QString &path)
{
    const QStringList components
        = AgentTools::relative(root, file).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        if (component.startsWith(QLatin1Char('.')))
            throw ModelError::refused(path + QStringLiteral(" is hidden project machinery (")
                + component + QStringLiteral("). write_file writes only ordinary files."));
    }
    const QFileInfo info(file);
    if (info.isDir())
        throw ModelError::refused(path + QStringLiteral(" is a folder. Give a file path."));
    if (info.exists()
        && (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)))
        throw ModelError::refused(
            path + QStringLiteral(" is an executable file. write_file does not rewrite programs."));
}

QJsonObject written(
    const QString &file, bool applied, const QString &diff, const QJsonValue &backup)
{
    return QJsonObject {
        {QStringLiteral("path"), file},
        {QStringLiteral("applied"), applied},
        {QStringLiteral("diff"), diff},
        {QStringLiteral("backup"), backup},
    };
}

} // namespace

namespace AgentTools {

QJsonArray listFiles(const QString &root, qsizetype limit)
{
    const QString folder = QDir::cleanPath(root);
    QStringList paths;
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walk.hasNext())
        paths.append(QDir(folder).relativeFilePath(walk.next()));
    std::sort(paths.begin(), paths.end());
    const QString real = Library::identity(folder);
    QJsonArray files;
    for (const QString &path : std::as_const(paths)) {
        const QStringList components = path.split(QLatin1Char('/'));
        if (std::any_of(components.cbegin(), components.cend(), machinery))
            continue;
        const QFileInfo info(folder + QLatin1Char('/') + path);
        // A link to a file elsewhere is no file of the project.
        if (!within(real, Library::identity(info.filePath())))
            continue;
        // Folders are walked into; a FIFO, socket or device is no file to read or write, and
        // neither is a link that leads nowhere or round in a loop (nor a file gone since the
        // walk).
        if (!info.isFile() || info.size() > listedCap)
            continue;
        files.append(
            QJsonObject {{QStringLiteral("path"), path}, {QStringLiteral("bytes"), info.size()}});
        if (files.size() >= limit)
            break;
    }
    return files;
}

void tidyUndo(const QString &root, const QDateTime &now)
{
    const QString folder = undoFolder(root);
    // A folder that leads out of the project through a link is no undo folder of ours.
    if (!QFileInfo(folder).isDir() || !within(Library::identity(root), Library::identity(folder)))
        return;
    // Every temporary file in the folder is one of ours: nothing else writes there.
    TemporarySweep::sweep(
        folder, [](const QString &) { return true; }, now);
    const QStringList copies = undoCopies(folder);
    for (qsizetype index = 0; index + keptBackups < copies.size(); ++index)
        QFile::remove(copies.at(index));
}

std::optional<QString> backupFile(const QString &file, const QString &root, const QString &old)
{
    if (old.isEmpty())
        return std::nullopt;
    const QString undo = undoFolder(root);
    AtomicFile::makeFolder(undo);
    // The undo folder could be a link planted to carry the copy elsewhere.
    if (!within(Library::identity(root), Library::identity(undo)))
        throw ModelError::refused(
            undo + QStringLiteral(" leads outside the project, so no copy was kept there."));
    const QString copy = freshCopy(undo, QFileInfo(file).fileName());
    AtomicFile::write(copy, old.toUtf8());
    tidyUndo(root, QDateTime::currentDateTime());
    return copy;
}

QCoro::Task<QString> listFilesTool(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    const QString root = projectRoot(arguments, *host);
    co_return json(QJsonObject {
        {QStringLiteral("folder"), root},
        {QStringLiteral("files"), listFiles(root, listedFiles)},
    });
}

QCoro::Task<QString> readFile(QJsonObject arguments, AgentHost *host, ModelService, ToolCaller)
{
    const QString root = projectRoot(arguments, *host);
    const QString file = inside(root, string(arguments, QStringLiteral("path")));
    const QString name = QFileInfo(file).fileName();
    const RegularFile::Read read = RegularFile::read(file, readCap);
    if (read.status == RegularFile::Read::Status::missing || read.folder)
        throw ModelError::refused(notThere(file));
    if (read.status == RegularFile::Read::Status::tooLarge)
        throw ModelError::refused(name + QStringLiteral(" is ") + QString::number(read.size)
            + QStringLiteral(" bytes. Too big to read whole."));
    if (!read.ok())
        throw ModelError::unreadable(file, RegularFile::problem(read, readCap));
    const QByteArray &bytes = read.bytes;
    if (bytes.contains('\0'))
        throw ModelError::refused(name + QStringLiteral(" is not text."));
    co_return json(QJsonObject {
        {QStringLiteral("path"), file},
        {QStringLiteral("bytes"), bytes.size()},
        {QStringLiteral("text"), PerceivedText::left(QString::fromUtf8(bytes), textShown)},
    });
}

QCoro::Task<QString> writeFile(
    QJsonObject arguments, AgentHost *host, ModelService, ToolCaller caller)
{
    const QString root = projectRoot(arguments, *host);
    const QString path = string(arguments, QStringLiteral("path"));
    const QString file = inside(root, path);
    const QString text = string(arguments, QStringLiteral("text"));
    const bool apply = flag(arguments, QStringLiteral("apply"));
    refuseMachinery(root, file, path);
    const QString current = currentText(file, path);
    if (current == text)
        co_return json(written(file, false, QString(), QJsonValue::Null));
    const QString diff = TextDiff::unified(current, text);
    if (!apply)
        co_return json(written(file, false, diff, QJsonValue::Null));
    QCoro::Task<> asking = host->allowWrite(file, text, std::move(caller));
    co_await std::move(asking);
    const std::optional<QString> backup = backupFile(file, root, current);
    AtomicFile::makeFolder(QFileInfo(file).absolutePath());
    AtomicFile::write(file, text.toUtf8());
    host->didWrite(file);
    co_return json(written(file, true, diff, orNull(backup)));
}

} // namespace AgentTools
