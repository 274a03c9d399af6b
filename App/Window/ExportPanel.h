#pragma once

#include "App/Studio/ExportPlace.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

// The save panel of an export (a file with its suggested name, limited to the format's
// extension) and its folder panel (the plate STLs, with the place's button text and message),
// both opened in the place's folder, modal to the window and awaited until the user answers.
namespace ExportPanel {

// The chosen file or folder; none when the user cancels.
QCoro::Task<std::optional<QString>> ask(QPointer<QWidget> window, ExportPlace place);

} // namespace ExportPanel
