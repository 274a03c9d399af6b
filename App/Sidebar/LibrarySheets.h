#pragma once

#include "App/Sidebar/GroupNameSheet.h"
#include "App/Sidebar/NewModelSheet.h"
#include "App/Sidebar/RenameSheet.h"

#include <QObject>
#include <QPointer>

class LibraryModel;
class QWidget;

// Presents the library's sheets on a window while the library asks for them: the group-name
// sheet while `namingGroup` is set, the new-model sheet while `showNewModel` is on, the rename
// sheet while `renaming` holds a project. Each is window-modal and opened with open(); closing
// it (Cancel, Escape) clears the field, and clearing the field closes it.
class LibrarySheets : public QObject
{
    Q_OBJECT

public:
    // `home`: the home folder, for the new-model sheet.
    LibrarySheets(LibraryModel &library, QString home, QWidget *window);

    GroupNameSheet *groupSheet() const { return m_group; }
    NewModelSheet *newModelSheet() const { return m_newModel; }
    RenameSheet *renameSheet() const { return m_rename; }

private:
    void followGroup();
    void followNewModel();
    void followRename();

    LibraryModel &m_library;
    QString m_home;
    QWidget *m_window;
    QPointer<GroupNameSheet> m_group;
    QPointer<NewModelSheet> m_newModel;
    QPointer<RenameSheet> m_rename;
};
