#include "App/Window/ExportPanel.h"

#include "App/Window/DialogAnswer.h"

#include <QFileDialog>
#include <QFileInfo>

namespace ExportPanel {

namespace {

QFileDialog *panel(QWidget *window, const ExportPlace &place)
{
    // The remembered folder may be gone; the panel then starts in the nearest one that is left.
    QString folder = place.folder;
    while (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder = QFileInfo(folder).path();
    auto *dialog = new QFileDialog(window, QString(), folder);
    dialog->setObjectName(QStringLiteral("exportPanel"));
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (place.kind == ExportPlace::Kind::folder) {
        dialog->setWindowTitle(place.message);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setLabelText(QFileDialog::Accept, place.prompt);
        return dialog;
    }
    dialog->setWindowTitle(QStringLiteral("Export"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("%1 files (*.%2)")
                              .arg(place.extension.toUpper(), place.extension.toLower()));
    dialog->setDefaultSuffix(place.extension);
    dialog->selectFile(place.fileName);
    return dialog;
}

} // namespace

QCoro::Task<std::optional<QString>> ask(QPointer<QWidget> window, ExportPlace place)
{
    QWidget *parent = window && window->isVisible() ? window.data() : nullptr;
    QFileDialog *dialog = panel(parent, place);
    QPointer<QFileDialog> asked(dialog);
    auto answering = DialogAnswer::open(dialog);
    const int result = co_await std::move(answering);
    if (!asked || result != QDialog::Accepted || asked->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return asked->selectedFiles().constFirst();
}

} // namespace ExportPanel
