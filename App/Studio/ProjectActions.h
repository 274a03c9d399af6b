#pragma once

#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/ProjectRename.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AgentChatModel;
class LibraryGroups;
class LibraryModel;
class RunStore;
class ScriptModel;

// The actions on a project row of the library: rename (with its sheet), remove from the list,
// find a missing file, and forget a script. A project that holds the open script is left only
// when the user agrees to leave its unsaved text, and its builds are stopped before its folder
// moves. Main thread only.
class ProjectActions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        std::optional<Project> renaming READ renaming WRITE setRenaming NOTIFY renamingChanged)
    Q_PROPERTY(QString renameName READ renameName WRITE setRenameName NOTIFY renameNameChanged)
    Q_PROPERTY(std::optional<QString> renameError READ renameError NOTIFY renameErrorChanged)

public:
    // What the window model does with the open script, across its members.
    struct OpenScript
    {
        // Asks to leave unsaved text, then loads the script.
        std::function<void(const QString &)> open;
        std::function<void()> close;
        // Asks the user before unsaved text is left; true when it may be left.
        std::function<QCoro::Task<bool>(QString action)> canLeave;
        // Stops the build and the batch of the open script.
        std::function<void()> stopBuilds;
        // Forgets the script reopened at start-up when it is this one.
        std::function<void(const QString &)> forgetLast;
    };

    ProjectActions(LibraryModel &library, LibraryGroups &groups, const ScriptModel &script,
        AgentChatModel &chat, const RunStore &store, OpenScript openScript,
        QObject *parent = nullptr);

    // Rename…: opens the rename sheet for the project, its name in the field and no error.
    void startRename(const Project &project);
    void renameProject();
    void deleteProject(const Project &project);
    // Find the File…: `chosen` replaces the project's missing scripts and is opened.
    void locate(const Project &project, const QString &chosen);
    void forget(const QString &path);
    void forgetRows(const Project &project);
    // After a rename: the marks, the groups and each moved script's chat follow the new paths.
    void followRename(const RenamedProject &renamed, const QString &oldProjectId);

    // --- The rename sheet
    const std::optional<Project> &renaming() const { return m_renaming; }
    void setRenaming(const std::optional<Project> &project);
    const QString &renameName() const { return m_renameName; }
    void setRenameName(const QString &name);
    const std::optional<QString> &renameError() const { return m_renameError; }

Q_SIGNALS:
    void renamingChanged();
    void renameNameChanged();
    void renameErrorChanged();

private:
    // Asks to leave the open script when the project holds it; true when it may go on.
    QCoro::Task<bool> mayLeave(bool heldOpen, QString action);
    QCoro::Task<> renameTask(Project project, bool heldOpen);
    QCoro::Task<> deleteTask(Project project, bool heldOpen);

    LibraryModel &m_library;
    LibraryGroups &m_groups;
    const ScriptModel &m_script;
    AgentChatModel &m_chat;
    const RunStore &m_store;
    OpenScript m_openScript;
    std::optional<Project> m_renaming;
    QString m_renameName;
    std::optional<QString> m_renameError;
};
