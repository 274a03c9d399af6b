#pragma once

#include <QString>

#include <optional>

class QLabel;
class QWidget;

// The red lines of the OpenSCAD pane and the set-up sheet: plain text in the danger colour, read
// at paint time, wrapping onto as many lines as it needs and selectable for copying.
namespace SettingsLines {

QLabel *danger(const QString &name, QWidget *parent);
// Shows the text, or hides the line while there is none.
void show(QLabel *line, const std::optional<QString> &text);

} // namespace SettingsLines
