#include "App/Sidebar/RenameSheet.h"

#include "App/Sidebar/ProjectRow.h"
#include "App/Studio/LibraryModel.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Support/Blanks.h"

#include <QVBoxLayout>

RenameSheet::RenameSheet(LibraryModel &library, Project project, QWidget *parent)
    : LibraryNameSheet(QStringLiteral("Rename ") + project.name,
        QStringLiteral("The folder and its builds move together."), Qt::PlainText,
        library.renameName(), project.name, parent)
    , m_library(library)
    , m_project(std::move(project))
{
    auto *path = new ElidedLabel(Qt::ElideMiddle, this);
    path->setFont(Theme::Fonts::xs());
    path->setColor(Theme::Colors::textSubtle);
    path->setText(ProjectRow::folderPath(m_project));
    path->setToolTip(PlainText::toolTip(ProjectRow::folderPath(m_project)));
    column()->addWidget(path);

    addButtons(library, QStringLiteral("Rename"), &LibraryModel::renameProject,
        &LibraryModel::setRenameName);
    for (auto signal : {&LibraryModel::renameNameChanged, &LibraryModel::renameErrorChanged})
        connect(&library, signal, this, &RenameSheet::follow);
    follow();
}

void RenameSheet::follow()
{
    const QString &name = m_library.renameName();
    showName(
        name, !Blanks::trimmed(name).isEmpty() && name != m_project.name, m_library.renameError());
}
