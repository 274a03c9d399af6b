#include "App/Sidebar/NewModelSheet.h"

#include "App/Sidebar/TildePath.h"
#include "App/Studio/Studio.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Support/Blanks.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

NewModelSheet::NewModelSheet(Studio &studio, QWidget *parent)
    : LibraryNameSheet(QStringLiteral("New Model"),
        // A fixed sentence of ours; only its file name is set in the monospaced font.
        QStringLiteral("A folder with <span style=\"font-family:'%1'\">src/main.scad</span>"
                       ", ready to build.")
            .arg(Theme::Fonts::mono().family()),
        Qt::RichText, studio.library().newModelName(), QStringLiteral("New Model"), parent)
    , m_studio(studio)
{
    LibraryModel &library = studio.library();

    form()->setVerticalSpacing(12);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(8);
    m_folder = new ElidedLabel(Qt::ElideMiddle, this);
    m_folder->setFont(Theme::Fonts::sm());
    folderRow->addWidget(m_folder, 1);
    folderRow->addSpacing(8);
    auto *change = new QPushButton(QStringLiteral("Change…"), this);
    change->setAutoDefault(false);
    change->setToolTip(QStringLiteral("Where the project folder is made"));
    folderRow->addWidget(change);
    form()->addRow(QStringLiteral("Folder"), folderRow);

    addButtons(library, QStringLiteral("Create"), &LibraryModel::createModel,
        &LibraryModel::setNewModelName);
    connect(change, &QPushButton::clicked, this, &NewModelSheet::chooseFolder);
    for (auto signal : {&LibraryModel::newModelNameChanged, &LibraryModel::newModelErrorChanged,
             &LibraryModel::libraryFolderChanged})
        connect(&library, signal, this, &NewModelSheet::follow);
    follow();
}

QString NewModelSheet::shortened(const QString &folder, const QString &home)
{
    return TildePath::shortened(folder, home);
}

void NewModelSheet::follow()
{
    const LibraryModel &library = m_studio.library();
    m_folder->setText(shortened(library.libraryFolder(), m_studio.environment().home));
    m_folder->setToolTip(PlainText::toolTip(library.libraryFolder()));
    showName(library.newModelName(), !Blanks::trimmed(library.newModelName()).isEmpty(),
        library.newModelError());
}

void NewModelSheet::chooseFolder()
{
    auto *dialog = new QFileDialog(this, QString(), m_studio.library().libraryFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Create Here"));
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<NewModelSheet> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString &folder) {
        if (self && !folder.isEmpty())
            self->m_studio.library().setLibraryFolder(folder);
    });
    dialog->open();
}
