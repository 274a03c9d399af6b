#include "App/Sidebar/RenameSheet.h"

#include "App/Sidebar/ProjectRow.h"
#include "App/Studio/Studio.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Support/Blanks.h"

#include <QVBoxLayout>

RenameSheet::RenameSheet(Studio &studio, Project project, QWidget *parent)
    : LibraryNameSheet(QStringLiteral("Rename ") + project.name,
        QStringLiteral("The folder and its builds move together."), Qt::PlainText,
        studio.library().renameName(), project.name, parent)
    , m_studio(studio)
    , m_project(std::move(project))
{
    LibraryModel &library = studio.library();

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
    const LibraryModel &library = m_studio.library();
    const QString &name = library.renameName();
    showName(
        name, !Blanks::trimmed(name).isEmpty() && name != m_project.name, library.renameError());
}
