/*
 * Takes scripts and folders handed to the window into the library, along two paths. add() works at
 * once on the calling thread: folders go through importFolders(), which also sets the library
 * folder, then named scripts are appended and the first of them is opened. receive() scans on
 * another thread, merges the result back on the main thread and opens the last script named. Both
 * look that script up by Library::identity, so it opens under the spelling the library already
 * holds.
 */
#include "App/Studio/LibraryReceiver.h"

#include "App/Studio/LibraryModel.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/StudioTasks.h"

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

// Judges by the name alone, without a look at the disk: suffix() is the text after the last dot,
// so "Box.v2.SCAD" gives "SCAD", then "scad", and passes.
bool scriptName(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == QStringLiteral("scad");
}

// Runs off the main thread, so it works on its argument only and touches no model. A folder that
// holds scripts counts as a folder even when its own name ends in ".scad"; paths that are neither
// folders nor scripts are dropped silently.
Received sort(const QStringList &paths)
{
    Received received;
    for (const QString &path : paths) {
        if (Library::isDirectory(path)) {
            // The limit holds for each folder by itself: two folders of 3000 scripts give 2000 +
            // 2000 = 4000 paths.
            const QStringList found
                = Library::imports(path).mid(0, LibraryReceiver::maxReceivedPerFolder);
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

LibraryReceiver::LibraryReceiver(LibraryModel &library, const ScriptModel &script,
    StudioTasks &tasks, std::function<void(const QString &)> open,
    std::function<void(const QString &)> tell, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_script(script)
    , m_tasks(tasks)
    , m_open(std::move(open))
    , m_tell(std::move(tell))
{ }

void LibraryReceiver::add(const QStringList &paths)
{
    QStringList folders;
    for (const QString &path : paths) {
        if (Library::isDirectory(path))
            folders.append(path);
    }
    // Folders go first, so the scripts they bring are in the list before the named files are
    // compared with it.
    if (!folders.isEmpty())
        importFolders(folders);

    const QStringList &imported = m_library.imported();
    QStringList working = imported;
    std::optional<QString> pick;
    for (const QString &path : paths) {
        if (folders.contains(path) || !scriptName(path))
            continue;
        const QString identity = Library::identity(path);
        // Searches the growing list rather than the stored one, so a file named twice in one call
        // is added once.
        const auto listed = std::find_if(working.cbegin(), working.cend(),
            [&](const QString &p) { return Library::identity(p) == identity; });
        if (listed == working.cend())
            working.append(path);
        // Only the first script decides what opens, also when the library holds it already; later
        // ones are just added.
        if (!pick) {
            const auto held = std::find_if(imported.cbegin(), imported.cend(),
                [&](const QString &p) { return Library::identity(p) == identity; });
            pick = held != imported.cend() ? *held : path;
        }
    }
    if (working.size() > imported.size())
        m_library.setImported(working);
    if (pick)
        m_open(*pick);
}

// An empty list passes the message below, assigns the library folder its present value and ends in
// includeScripts() with nothing to add, which lists the library again.
void LibraryReceiver::importFolders(const QStringList &given)
{
    QStringList found;
    for (const QString &folder : given) {
        if (Library::isDirectory(folder))
            found += Library::imports(folder);
    }
    // A folder without scripts changes nothing, not even where new models go.
    if (found.isEmpty() && !given.isEmpty()) {
        m_tell(given.size() == 1
                ? QStringLiteral("No OpenSCAD scripts were found in \u201C%1\u201D.")
                      .arg(QFileInfo(given.first()).fileName())
                : QStringLiteral("No OpenSCAD scripts were found in those folders."));
        return;
    }
    m_library.setLibraryFolder(given.isEmpty() ? m_library.libraryFolder() : given.first());
    // False means the library held all these scripts already; then nothing is opened.
    if (!m_library.includeScripts(found))
        return;
    if (!m_script.script() && !found.isEmpty())
        m_open(found.first());
}

bool LibraryReceiver::usable(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() || (info.isFile() && info.suffix().toLower() == QStringLiteral("scad"));
}

void LibraryReceiver::receive(const QStringList &paths)
{
    receiveTask(m_tasks.receive.begin(), paths);
}

QCoro::Task<> LibraryReceiver::receiveTask(TaskSlot::Ticket ticket, QStringList paths)
{
    const TaskSlot::Frame frame(ticket);
    // The lambda owns a copy of the paths, so the scan shares no data with this thread.
    auto sorting = OffThread::run([paths] { return sort(paths); });
    const Received received = co_await std::move(sorting);
    // A ticket cancelled during the scan ends here: the library stays as it was and
    // receivedFiles() is not sent.
    if (ticket.isCancelled())
        co_return;
    m_tasks.receive.finish(ticket);
    // A reference to the library's own list, so the search after setImported() also finds the
    // scripts just added.
    const QStringList &imported = m_library.imported();
    const QStringList working = Library::unique(imported + received.found + received.scripts);
    // With 10 scripts held and 3 received, 2 of them known, 11 > 10 stores the longer list; with
    // all 3 known it stays at 10 and the library is only listed again.
    if (working.size() > imported.size())
        m_library.setImported(working);
    else
        m_library.rescan();
    // The last script named is opened by the spelling the library holds for it; with none named,
    // a window without a script opens the first one found.
    std::optional<QString> pick;
    if (!received.scripts.isEmpty()) {
        const QString identity = Library::identity(received.scripts.last());
        const auto held = std::find_if(imported.cbegin(), imported.cend(),
            [&](const QString &p) { return Library::identity(p) == identity; });
        pick = held != imported.cend() ? *held : received.scripts.last();
    } else if (!received.found.isEmpty() && !m_script.script()) {
        pick = received.found.first();
    }
    // Whoever handed over a folder named like a script meant to open a script: say why none is.
    if (!received.misnamed.isEmpty())
        m_tell(QStringLiteral("Cannot open \u201C%1\u201D. It is a folder, not an OpenSCAD "
                              "script.")
                   .arg(QFileInfo(received.misnamed.first()).fileName()));
    // Sent also when no script was found, and before the opening starts.
    Q_EMIT receivedFiles();
    if (pick)
        m_open(*pick);
}
