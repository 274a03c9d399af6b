/*
 * Adds the project's path to the common name sheet and binds the sheet to the rename state in the
 * project actions. Typing and the Rename button call the actions, and their change signals come
 * back through follow(). The sheet keeps its own copy of the project, whose name serves as the one
 * to compare with.
 */
#include "App/Sidebar/RenameSheet.h"

#include "App/Sidebar/ProjectRow.h"
#include "App/Studio/ProjectActions.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Support/Blanks.h"

#include <QVBoxLayout>

// The base class is initialised before the members, so it can read project.name before the project
// is moved into m_project. The body has to use m_project.
RenameSheet::RenameSheet(ProjectActions &actions, Project project, QWidget *parent)
    : LibraryNameSheet(QStringLiteral("Rename ") + project.name,
        QStringLiteral("The folder and its builds move together."), Qt::PlainText,
        actions.renameName(), project.name, parent)
    , m_actions(actions)
    , m_project(std::move(project))
{
    auto *path = new ElidedLabel(Qt::ElideMiddle, this);
    path->setFont(Theme::Fonts::xs());
    path->setColor(Theme::Colors::textSubtle);
    path->setText(ProjectRow::folderPath(m_project));
    path->setToolTip(PlainText::toolTip(ProjectRow::folderPath(m_project)));
    column()->addWidget(path);

    addButtons(
        &actions, QStringLiteral("Rename"), [&actions] { actions.renameProject(); },
        [&actions](const QString &name) { actions.setRenameName(name); });
    for (auto signal : {&ProjectActions::renameNameChanged, &ProjectActions::renameErrorChanged})
        connect(&actions, signal, this, &RenameSheet::follow);
    follow();
}

// For a project named "Box", the names "Box" and " " pass false and "Box 2" passes true: a rename
// needs a name that is neither blank nor the present one.
void RenameSheet::follow()
{
    const QString &name = m_actions.renameName();
    showName(
        name, !Blanks::trimmed(name).isEmpty() && name != m_project.name, m_actions.renameError());
}
