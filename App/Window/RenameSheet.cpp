#include "App/Window/RenameSheet.h"

#include "App/Studio/Studio.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/SheetParts.h"
#include "App/Theme/Theme.h"
#include "App/Window/ProjectRow.h"

#include "WexaCore/Support/Blanks.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameSheet::RenameSheet(Studio &studio, Project project, QWidget *parent)
    : QDialog(parent)
    , m_studio(studio)
    , m_project(std::move(project))
{
    setWindowTitle(QStringLiteral("Rename ") + m_project.name);
    setFixedWidth(420);
    LibraryModel &library = studio.library();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *headingBlock = new QVBoxLayout;
    headingBlock->setSpacing(4);
    headingBlock->addWidget(SheetParts::heading(QStringLiteral("Rename ") + m_project.name, this));
    headingBlock->addWidget(
        SheetParts::note(QStringLiteral("The folder and its builds move together."), this));
    column->addLayout(headingBlock);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_field = new QLineEdit(library.renameName(), this);
    m_field->setPlaceholderText(m_project.name);
    form->addRow(QStringLiteral("Name"), m_field);
    column->addLayout(form);

    auto *path = new ElidedLabel(Qt::ElideMiddle, this);
    path->setFont(Theme::Fonts::xs());
    path->setColor(Theme::Colors::textSubtle);
    path->setText(ProjectRow::folderPath(m_project));
    path->setToolTip(PlainText::toolTip(ProjectRow::folderPath(m_project)));
    column->addWidget(path);

    m_error = SheetParts::error(this);
    column->addWidget(m_error);

    m_rename = SheetParts::buttons(this, column, QStringLiteral("Rename"));

    connect(m_rename, &QPushButton::clicked, &library, &LibraryModel::renameProject);
    connect(m_field, &QLineEdit::returnPressed, &library, &LibraryModel::renameProject);
    connect(m_field, &QLineEdit::textEdited, &library, &LibraryModel::setRenameName);
    for (auto signal : {&LibraryModel::renameNameChanged, &LibraryModel::renameErrorChanged})
        connect(&library, signal, this, &RenameSheet::follow);
    follow();
}

void RenameSheet::follow()
{
    const LibraryModel &library = m_studio.library();
    const QString &name = library.renameName();
    if (m_field->text() != name)
        m_field->setText(name);
    m_rename->setEnabled(!Blanks::trimmed(name).isEmpty() && name != m_project.name);
    SheetParts::showError(m_error, library.renameError());
}

void RenameSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}
