// Files and folders handed to the window from outside: dropped on it, named on the command line
// or passed on by a second start.

#include "App/Studio/LibraryModel.h"

#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/ProjectRename.h"
#include "WexaCore/Support/OffThread.h"

#include <QFileInfo>

namespace {

struct Received
{
    // The scripts found in the folders, in the order given.
    QStringList found;
    // The scripts named themselves, in the order given.
    QStringList scripts;
    // The folders named like scripts that hold none, in the order given.
    QStringList misnamed;
};

bool scriptName(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == QStringLiteral("scad");
}

Received sort(const QStringList &paths)
{
    Received received;
    for (const QString &path : paths) {
        if (Library::isDirectory(path)) {
            const QStringList found
                = Library::imports(path).mid(0, LibraryModel::maxReceivedPerFolder);
            if (found.isEmpty() && scriptName(path))
                received.misnamed.append(path);
            received.found += found;
        } else if (scriptName(path)) {
            received.scripts.append(path);
        }
    }
    return received;
}

} // namespace

bool LibraryModel::usable(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() || (info.isFile() && info.suffix().toLower() == QStringLiteral("scad"));
}

void LibraryModel::receive(const QStringList &paths)
{
    receiveTask(m_studio.tasks().receive.begin(), paths);
}

QCoro::Task<> LibraryModel::receiveTask(TaskSlot::Ticket ticket, QStringList paths)
{
    const TaskSlot::Frame frame(ticket);
    auto sorting = OffThread::run([paths] { return sort(paths); });
    const Received received = co_await std::move(sorting);
    if (ticket.isCancelled())
        co_return;
    m_studio.tasks().receive.finish(ticket);
    const QStringList working = Library::unique(m_imported + received.found + received.scripts);
    if (working.size() > m_imported.size())
        setImported(working);
    else
        rescan();
    // The last script named is opened by the spelling the library holds for it; with none named,
    // a window without a script opens the first one found.
    std::optional<QString> pick;
    if (!received.scripts.isEmpty()) {
        const QString identity = Library::identity(received.scripts.last());
        const auto held = std::find_if(m_imported.cbegin(), m_imported.cend(),
            [&](const QString &p) { return Library::identity(p) == identity; });
        pick = held != m_imported.cend() ? *held : received.scripts.last();
    } else if (!received.found.isEmpty() && !m_studio.scriptModel().script()) {
        pick = received.found.first();
    }
    // Whoever handed over a folder named like a script meant to open a script: say why none is.
    if (!received.misnamed.isEmpty())
        m_studio.tell(QStringLiteral("Cannot open \u201C%1\u201D. It is a folder, not an OpenSCAD "
                                     "script.")
                          .arg(QFileInfo(received.misnamed.first()).fileName()));
    Q_EMIT receivedFiles();
    if (pick)
        m_studio.open(*pick);
}
