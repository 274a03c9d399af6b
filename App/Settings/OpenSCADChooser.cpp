/*
 * Shows a window-modal Qt file dialog for picking one existing file and passes the pick to a
 * callback, without blocking the caller.
 */
#include "App/Settings/OpenSCADChooser.h"

#include <QFileDialog>
#include <QFileInfo>

void OpenSCADChooser::open(
    QWidget *parent, const std::optional<QString> &current, std::function<void(QString)> chosen)
{
    const QString start = QFileInfo(current.value_or(QStringLiteral("/usr/bin/openscad"))).path();
    auto *chooser = new QFileDialog(parent, QStringLiteral("Choose OpenSCAD"), start);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setLabelText(QFileDialog::Accept, QStringLiteral("Use"));
    // With the parent as context object, the callback is dropped if the parent is destroyed before
    // a pick.
    QObject::connect(chooser, &QFileDialog::fileSelected, parent, std::move(chosen));
    chooser->open();
}
