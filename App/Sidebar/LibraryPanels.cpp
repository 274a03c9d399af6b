/*
 * Opens file dialogs whose results go to the library's receiver. chooser() makes the common
 * dialog; the two script commands share chooseScripts() and differ only in the button text, while
 * chooseFolders() sets up its own. The dialogs do not block: each function returns once its dialog
 * is open, and the choice arrives later through filesSelected.
 */
#include "App/Sidebar/LibraryPanels.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/LibraryModel.h"
#include "App/Studio/LibraryReceiver.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QPointer>

namespace {

// `accept` is the text of the chooser's button: what the command that asked for it does.
QFileDialog *chooser(const LibraryModel &library, QWidget *window, const QString &accept)
{
    auto *dialog = new QFileDialog(window, QString(), library.libraryFolder());
    // The dialog frees itself when closed, so callers finish setting it up before open() and keep
    // no pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLabelText(QFileDialog::Accept, accept);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

// Does nothing while a batch runs; otherwise it lets several existing files be chosen at once.
void chooseScripts(const LibraryModel &library, LibraryReceiver &receiver,
    const BatchModel &batches, QWidget *window, const QString &accept)
{
    if (batches.isRunning())
        return;
    QFileDialog *dialog = chooser(library, window, accept);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // Both spellings are listed because name patterns can be case-sensitive; a mixed one such as
    // *.Scad is not covered.
    dialog->setNameFilter(QStringLiteral("OpenSCAD scripts (*.scad *.SCAD)"));
    // The receiver may be destroyed while the dialog is open. The guarded pointer then turns null
    // and the choice is dropped.
    QPointer<LibraryReceiver> guard(&receiver);
    QObject::connect(
        dialog, &QFileDialog::filesSelected, dialog, [guard](const QStringList &files) {
            if (guard && !files.isEmpty())
                guard->add(files);
        });
    // A cancelled dialog emits no filesSelected, so cancelling needs no handling.
    dialog->open();
}

} // namespace

namespace LibraryPanels {

void openScripts(const LibraryModel &library, LibraryReceiver &receiver, const BatchModel &batches,
    QWidget *window)
{
    chooseScripts(library, receiver, batches, window, QStringLiteral("Open"));
}

void importScripts(const LibraryModel &library, LibraryReceiver &receiver,
    const BatchModel &batches, QWidget *window)
{
    chooseScripts(library, receiver, batches, window, QStringLiteral("Import"));
}

// Works like the scripts chooser, with the same batch check and guard, but hands the folders to
// importFolders().
void chooseFolders(const LibraryModel &library, LibraryReceiver &receiver,
    const BatchModel &batches, QWidget *window)
{
    if (batches.isRunning())
        return;
    QFileDialog *dialog = chooser(library, window, QStringLiteral("Import"));
    // Qt's own title for a folder chooser, "Find Directory", names no command of ours.
    dialog->setWindowTitle(QStringLiteral("Import Folder"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // Several folders at once: Qt's own dialog allows it when its views take several rows.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Has to follow the option above: the item views belong to Qt's own dialog, and a native one
    // would offer none to change. Directory mode by itself allows a single choice, which extended
    // selection widens to several.
    for (auto *view : dialog->findChildren<QAbstractItemView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPointer<LibraryReceiver> guard(&receiver);
    QObject::connect(
        dialog, &QFileDialog::filesSelected, dialog, [guard](const QStringList &folders) {
            if (guard && !folders.isEmpty())
                guard->importFolders(folders);
        });
    dialog->open();
}

} // namespace LibraryPanels
