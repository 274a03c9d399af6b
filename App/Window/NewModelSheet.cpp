/*
 * Lets the user name a new model and choose its folder, while LibraryModel holds the name, folder
 * and error. Input goes straight to the library, and its change signals bring the widgets up to
 * date through follow(). The sheet keeps no copy of these values, so changes made elsewhere show
 * here as well.
 */
#include "App/Window/NewModelSheet.h"

#include "App/Studio/Studio.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/SheetParts.h"
#include "App/Theme/Theme.h"
#include "App/Window/TildePath.h"

#include "WexaCore/Support/Blanks.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

NewModelSheet::NewModelSheet(Studio &studio, QWidget *parent)
    : QDialog(parent)
    , m_studio(studio)
{
    setWindowTitle(QStringLiteral("New Model"));
    setFixedWidth(420);
    LibraryModel &library = studio.library();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *headingBlock = new QVBoxLayout;
    headingBlock->setSpacing(4);
    headingBlock->addWidget(SheetParts::heading(QStringLiteral("New Model"), this));
    // A fixed sentence of ours; only its file name is set in the monospaced font.
    QLabel *note = SheetParts::note(QString(), this);
    // The format is set explicitly so that the span is read as markup and not shown as text.
    note->setTextFormat(Qt::RichText);
    note->setText(
        QStringLiteral("A folder with <span style=\"font-family:'%1'\">src/main.scad</span>"
                       ", ready to build.")
            .arg(Theme::Fonts::mono().family()));
    headingBlock->addWidget(note);
    column->addLayout(headingBlock);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(12);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_field = new QLineEdit(library.newModelName(), this);
    m_field->setPlaceholderText(QStringLiteral("New Model"));
    form->addRow(QStringLiteral("Name"), m_field);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(8);
    // Eliding in the middle keeps both the start of the path and the last folder readable.
    m_folder = new ElidedLabel(Qt::ElideMiddle, this);
    m_folder->setFont(Theme::Fonts::sm());
    folderRow->addWidget(m_folder, 1);
    folderRow->addSpacing(8);
    auto *change = new QPushButton(QStringLiteral("Change…"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the name field
    // could then press this one.
    change->setAutoDefault(false);
    change->setToolTip(QStringLiteral("Where the project folder is made"));
    folderRow->addWidget(change);
    form->addRow(QStringLiteral("Folder"), folderRow);
    column->addLayout(form);

    m_error = SheetParts::error(this);
    column->addWidget(m_error);

    m_create = SheetParts::buttons(this, column, QStringLiteral("Create"));

    connect(m_create, &QPushButton::clicked, &library, &LibraryModel::createModel);
    connect(m_field, &QLineEdit::returnPressed, &library, &LibraryModel::createModel);
    // textEdited reports typing only, not setText, so follow() can write to the field without
    // sending the name back to the library.
    connect(m_field, &QLineEdit::textEdited, &library, &LibraryModel::setNewModelName);
    connect(change, &QPushButton::clicked, this, &NewModelSheet::chooseFolder);
    // One loop serves all three signals because they have the same member function type; a signal
    // with other parameters would need its own connect.
    for (auto signal : {&LibraryModel::newModelNameChanged, &LibraryModel::newModelErrorChanged,
             &LibraryModel::libraryFolderChanged})
        connect(&library, signal, this, &NewModelSheet::follow);
    // Fills the folder, error and button state for the first time, before any signal has come.
    follow();
}

QString NewModelSheet::shortened(const QString &folder, const QString &home)
{
    return TildePath::shortened(folder, home);
}

void NewModelSheet::follow()
{
    const LibraryModel &library = m_studio.library();
    // Writing the text the field already holds would move the cursor to the end, so someone typing
    // in the middle of the name would lose their place.
    if (m_field->text() != library.newModelName())
        m_field->setText(library.newModelName());
    // A name of blanks alone, such as three spaces, counts as empty and leaves the button
    // disabled.
    m_create->setEnabled(!Blanks::trimmed(library.newModelName()).isEmpty());
    // The label shows the shortened path, while the tool tip gives the folder in full.
    m_folder->setText(shortened(library.libraryFolder(), m_studio.environment().home));
    m_folder->setToolTip(PlainText::toolTip(library.libraryFolder()));
    SheetParts::showError(m_error, library.newModelError());
}

void NewModelSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at every showing, so the name can be typed at once even when the sheet is opened again.
    m_field->setFocus(Qt::OtherFocusReason);
}

void NewModelSheet::chooseFolder()
{
    auto *dialog = new QFileDialog(this, QString(), m_studio.library().libraryFolder());
    // open() returns at once, so the dialog can't live on the stack; it deletes itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Create Here"));
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<NewModelSheet> self(this);
    // Cancelling sends no fileSelected and leaves the folder as it was. The choice changes the
    // library's folder itself, not just a setting of this sheet, and the label follows through
    // libraryFolderChanged.
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString &folder) {
        if (self && !folder.isEmpty())
            self->m_studio.library().setLibraryFolder(folder);
    });
    dialog->open();
}
