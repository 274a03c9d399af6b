#pragma once

#include "App/Sidebar/LibraryNameSheet.h"

#include "WexaCore/Library/Project.h"

class ProjectActions;

// The sheet that renames a project folder; its scripts and their builds move with it. It edits
// the actions' `renameName` and shows `renameError`; Rename and Return call renameProject(),
// which closes the sheet on success. The project is the one the sheet was opened for: title and
// placeholder keep the name it had then.
class RenameSheet : public LibraryNameSheet
{
    Q_OBJECT

public:
    RenameSheet(ProjectActions &actions, Project project, QWidget *parent = nullptr);

    const Project &project() const { return m_project; }

private:
    void follow();

    const ProjectActions &m_actions;
    Project m_project;
};
