#include "App/Sidebar/LibraryPanels.h"

#include "App/Studio/Studio.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QPointer>

namespace {

// `accept` is the text of the chooser's button: what the command that asked for it does.
QFileDialog *chooser(Studio &studio, QWidget *window, const QString &accept)
{
    auto *dialog = new QFileDialog(window, QString(), studio.library().libraryFolder());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setLabelText(QFileDialog::Accept, accept);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

void chooseScripts(Studio &studio, QWidget *window, const QString &accept)
{
    if (studio.tasks().batch.isRunning())
        return;
    QFileDialog *dialog = chooser(studio, window, accept);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral("OpenSCAD scripts (*.scad *.SCAD)"));
    QPointer<Studio> guard(&studio);
    QObject::connect(
        dialog, &QFileDialog::filesSelected, dialog, [guard](const QStringList &files) {
            if (guard && !files.isEmpty())
                guard->library().add(files);
        });
    dialog->open();
}

} // namespace

namespace LibraryPanels {

void openScripts(Studio &studio, QWidget *window)
{
    chooseScripts(studio, window, QStringLiteral("Open"));
}

void importScripts(Studio &studio, QWidget *window)
{
    chooseScripts(studio, window, QStringLiteral("Import"));
}

void chooseFolders(Studio &studio, QWidget *window)
{
    if (studio.tasks().batch.isRunning())
        return;
    QFileDialog *dialog = chooser(studio, window, QStringLiteral("Import"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // Several folders at once: Qt's own dialog allows it when its views take several rows.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    for (auto *view : dialog->findChildren<QAbstractItemView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPointer<Studio> guard(&studio);
    QObject::connect(
        dialog, &QFileDialog::filesSelected, dialog, [guard](const QStringList &folders) {
            if (guard && !folders.isEmpty())
                guard->library().importFolders(folders);
        });
    dialog->open();
}

} // namespace LibraryPanels
