/*
 * Adds a folder row to the common name sheet and binds the sheet to two sources: the form for the
 * name and the error, the library for the folder. Edits go out through the callbacks given to
 * addButtons(), and changes from either source come back through follow(), which refreshes
 * everything shown. The callbacks hold the form by reference, so the form must outlive the sheet.
 */
#include "App/Sidebar/NewModelSheet.h"

#include "App/Sidebar/TildePath.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/NewModelForm.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Support/Blanks.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

NewModelSheet::NewModelSheet(
    LibraryModel &library, NewModelForm &newModel, QString home, QWidget *parent)
    : LibraryNameSheet(QStringLiteral("New Model"),
        // A fixed sentence of ours; only its file name is set in the monospaced font.
        QStringLiteral("A folder with <span style=\"font-family:'%1'\">src/main.scad</span>"
                       ", ready to build.")
            .arg(Theme::Fonts::mono().family()),
        Qt::RichText, newModel.newModelName(), QStringLiteral("New Model"), parent)
    , m_library(library)
    , m_newModelForm(newModel)
    , m_home(std::move(home))
{
    form()->setVerticalSpacing(12);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(8);
    m_folder = new ElidedLabel(Qt::ElideMiddle, this);
    m_folder->setFont(Theme::Fonts::sm());
    folderRow->addWidget(m_folder, 1);
    folderRow->addSpacing(8);
    auto *change = new QPushButton(QStringLiteral("Change…"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return could then press
    // Change… when Create is meant.
    change->setAutoDefault(false);
    change->setToolTip(QStringLiteral("Where the project folder is made"));
    folderRow->addWidget(change);
    form()->addRow(QStringLiteral("Folder"), folderRow);

    addButtons(
        &newModel, QStringLiteral("Create"), [&newModel] { newModel.createModel(); },
        [&newModel](const QString &name) { newModel.setNewModelName(name); });
    connect(change, &QPushButton::clicked, this, &NewModelSheet::chooseFolder);
    // One loop can connect both signals because their member pointers have the same type, which
    // the braced list requires.
    for (auto signal : {&NewModelForm::newModelNameChanged, &NewModelForm::newModelErrorChanged})
        connect(&newModel, signal, this, &NewModelSheet::follow);
    connect(&library, &LibraryModel::libraryFolderChanged, this, &NewModelSheet::follow);
    follow();
}

QString NewModelSheet::shortened(const QString &folder, const QString &home)
{
    return TildePath::shortened(folder, home);
}

// The label shows the shortened path and its tool tip the full one. A name made only of blanks
// passes false as the second argument, but the name itself is passed on untrimmed, so the field
// keeps what was typed.
void NewModelSheet::follow()
{
    m_folder->setText(shortened(m_library.libraryFolder(), m_home));
    m_folder->setToolTip(PlainText::toolTip(m_library.libraryFolder()));
    showName(m_newModelForm.newModelName(),
        !Blanks::trimmed(m_newModelForm.newModelName()).isEmpty(), m_newModelForm.newModelError());
}

// Returns as soon as the chooser is open, and the chooser deletes itself on closing. The label is
// not set here: the new folder reaches it through libraryFolderChanged and follow(). Cancelling
// emits no fileSelected, so the folder stays as it was.
void NewModelSheet::chooseFolder()
{
    auto *dialog = new QFileDialog(this, QString(), m_library.libraryFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    // Qt honours this option only in Directory mode, set just above.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Create Here"));
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<NewModelSheet> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString &folder) {
        if (self && !folder.isEmpty())
            self->m_library.setLibraryFolder(folder);
    });
    dialog->open();
}
