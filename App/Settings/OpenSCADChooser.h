#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace OpenSCADChooser {

// Opens the window-modal "Choose OpenSCAD" file dialog in the folder of the current program (or
// /usr/bin); `chosen` gets the file the user picks. The dialog deletes itself when it closes.
void open(
    QWidget *parent, const std::optional<QString> &current, std::function<void(QString)> chosen);

} // namespace OpenSCADChooser
