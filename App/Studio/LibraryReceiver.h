#pragma once

#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class LibraryModel;
class ScriptModel;
struct StudioTasks;

// Scripts and folders taken into the library from outside it: dropped on the window, named on
// the command line, passed on by a second start, or chosen in the Open and Import panels. Main
// thread only; folders handed over from outside are scanned off the main thread.
class LibraryReceiver : public QObject
{
    Q_OBJECT

public:
    // `open` opens a script as the window does (asking to leave unsaved text first); `tell`
    // tells the user, in the window, why a command could not be carried out.
    LibraryReceiver(LibraryModel &library, const ScriptModel &script, StudioTasks &tasks,
        std::function<void(const QString &)> open, std::function<void(const QString &)> tell,
        QObject *parent = nullptr);

    // Dropped or handed-over files and folders: folders are imported, scripts added, and the
    // first script among them opened by the path the library holds for it.
    void add(const QStringList &paths);
    void importFolders(const QStringList &folders);
    // Files and folders from outside the window (a drop, the command line, a second start):
    // the folders are scanned off the main thread, taking at most maxReceivedPerFolder scripts
    // of each, the scripts join the library and the last one named is opened. Unlike an import,
    // this leaves the library folder as it is. Ends with receivedFiles().
    void receive(const QStringList &paths);
    static constexpr qsizetype maxReceivedPerFolder = 2000;
    // A folder or a ".scad" file (any case) on disk: what receive() takes in.
    static bool usable(const QString &path);

Q_SIGNALS:
    // Files from outside were taken in; the script to open, if any, is being opened.
    void receivedFiles();

private:
    QCoro::Task<> receiveTask(TaskSlot::Ticket ticket, QStringList paths);

    LibraryModel &m_library;
    const ScriptModel &m_script;
    StudioTasks &m_tasks;
    std::function<void(const QString &)> m_open;
    std::function<void(const QString &)> m_tell;
};
