#pragma once

#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

// The small parts the OpenSCAD pane and the set-up sheet share: their red lines (plain text in
// the danger colour, read at paint time, wrapping onto as many lines as it needs and selectable
// for copying) and their buttons.
namespace SettingsLines {

QLabel *danger(const QString &name, QWidget *parent);
// A named button that Return never presses: the only default action is the one a person clicks.
QPushButton *button(const QString &text, const QString &name, QWidget *parent);
// Shows the text, or hides the line while there is none.
void show(QLabel *line, const std::optional<QString> &text);

} // namespace SettingsLines
