#pragma once

#include "App/Sidebar/GroupNameSheet.h"
#include "App/Sidebar/NewModelSheet.h"
#include "App/Sidebar/RenameSheet.h"

#include <QObject>
#include <QPointer>

class LibraryGroups;
class LibraryModel;
class NewModelForm;
class ProjectActions;
class QWidget;

// Presents the library's sheets on a window while its models ask for them: the group-name
// sheet while the groups' `namingGroup` is set, the new-model sheet while the form's
// `showNewModel` is on, the rename sheet while the actions' `renaming` holds a project. Each is
// window-modal and opened with open(); closing it (Cancel, Escape) clears the field, and clearing
// the field closes it.
class LibrarySheets : public QObject
{
    Q_OBJECT

public:
    // `home`: the home folder, for the new-model sheet.
    LibrarySheets(LibraryModel &library, LibraryGroups &groups, NewModelForm &newModel,
        ProjectActions &actions, QString home, QWidget *window);

    GroupNameSheet *groupSheet() const { return m_group; }
    NewModelSheet *newModelSheet() const { return m_newModel; }
    RenameSheet *renameSheet() const { return m_rename; }

private:
    void followGroup();
    void followNewModel();
    void followRename();

    LibraryModel &m_library;
    LibraryGroups &m_groups;
    NewModelForm &m_newModelForm;
    ProjectActions &m_actions;
    QString m_home;
    QWidget *m_window;
    QPointer<GroupNameSheet> m_group;
    QPointer<NewModelSheet> m_newModel;
    QPointer<RenameSheet> m_rename;
};
