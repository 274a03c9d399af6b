/*
 * Shows the library's project count and folder, and passes the user's requests on. The constructor
 * builds the controls, connects the model's two change signals to follow() and calls it once, so
 * the labels are filled before any signal arrives. A chosen folder goes to the model alone; the
 * label changes only when the model reports back. Refresh calls the model directly, while the two
 * import buttons just emit the pane's own signals.
 */
#include "App/Printing/LibraryPane.h"

#include "App/Printing/PaneParts.h"
#include "App/Studio/LibraryModel.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Library/ProjectList.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(name);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter could then press
    // it.
    made->setAutoDefault(false);
    return made;
}

} // namespace

LibraryPane::LibraryPane(LibraryModel &library, QWidget *parent)
    : QWidget(parent)
    , m_library(library)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(PaneParts::title(QStringLiteral("Library"), this));

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_projects = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), this);
    m_projects->setObjectName(QStringLiteral("projects"));
    form->addRow(QStringLiteral("Projects"), m_projects);
    auto *folderLine = new QHBoxLayout;
    folderLine->setSpacing(8);
    m_folder = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm(), this);
    m_folder->setObjectName(QStringLiteral("libraryFolder"));
    // A label on one line otherwise asks for the width of its whole text as its minimum, and a
    // long path would keep the pane from getting narrower.
    m_folder->setMinimumWidth(1);
    folderLine->addWidget(m_folder, 1);
    QPushButton *choose = button(QStringLiteral("Choose…"), QStringLiteral("chooseFolder"), this);
    choose->setToolTip(QStringLiteral("The folder new projects are made in"));
    connect(choose, &QPushButton::clicked, this, &LibraryPane::chooseFolder);
    folderLine->addWidget(choose);
    form->addRow(QStringLiteral("Library folder"), folderLine);
    column->addLayout(form);

    auto *buttons = new QHBoxLayout;
    QPushButton *scripts
        = button(QStringLiteral("Import Scripts…"), QStringLiteral("importScripts"), this);
    connect(scripts, &QPushButton::clicked, this, &LibraryPane::importScriptsAsked);
    buttons->addWidget(scripts);
    QPushButton *folders
        = button(QStringLiteral("Import Folder…"), QStringLiteral("importFolder"), this);
    connect(folders, &QPushButton::clicked, this, &LibraryPane::importFolderAsked);
    buttons->addWidget(folders);
    buttons->addStretch(1);
    QPushButton *refresh = button(QStringLiteral("Refresh"), QStringLiteral("refresh"), this);
    connect(refresh, &QPushButton::clicked, &library, &LibraryModel::rescan);
    buttons->addWidget(refresh);
    column->addLayout(buttons);

    auto *note = new ThemedLabel(Theme::Colors::textSubtle, Theme::Fonts::xs(), this);
    note->setWordWrap(true);
    note->setText(QStringLiteral(
        "A folder is read once, when you import it. Nothing is watched afterwards."));
    column->addWidget(note);
    column->addStretch(1);

    connect(&library, &LibraryModel::entriesChanged, this, &LibraryPane::follow);
    connect(&library, &LibraryModel::libraryFolderChanged, this, &LibraryPane::follow);
    follow();
}

void LibraryPane::follow()
{
    // The number of projects derived from the entries, not the number of entries.
    m_projects->setText(QString::number(Library::projects(m_library.entries()).size()));
    // Native separators are for display only; the model keeps its own form of the path. The
    // tooltip repeats the path for when the label is too narrow to show it.
    const QString folder = QDir::toNativeSeparators(m_library.libraryFolder());
    m_folder->setText(folder);
    m_folder->setToolTip(folder);
}

void LibraryPane::chooseFolder()
{
    // The pointer becomes null once a chooser is deleted, so a second click while one is open does
    // nothing. The visibility test allows a new chooser when the old one is closed but not yet
    // deleted.
    if (m_chooser && m_chooser->isVisible())
        return;
    auto *chooser
        = new QFileDialog(this, QStringLiteral("Library folder"), m_library.libraryFolder());
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setFileMode(QFileDialog::Directory);
    // Takes effect only in the Directory mode set above.
    chooser->setOption(QFileDialog::ShowDirsOnly);
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // Emitted only when a folder is accepted, so cancelling leaves the library folder as it was.
    connect(chooser, &QFileDialog::fileSelected, &m_library, &LibraryModel::setLibraryFolder);
    m_chooser = chooser;
    // Returns at once; the choice arrives later through the connection above, which has to be made
    // first.
    chooser->open();
}
