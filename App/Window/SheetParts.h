#pragma once

#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

// The pieces the library's sheets share: a heading, a muted line under it, the message of a
// refusal, and the prominent confirming button. Every text is plain: names and messages are
// shown exactly as written.
namespace SheetParts {

QLabel *heading(const QString &text, QWidget *parent);
QLabel *note(const QString &text, QWidget *parent);
// Wraps onto as many lines as it needs, in the danger colour; hidden while there is none.
QLabel *error(QWidget *parent);
void showError(QLabel *label, const std::optional<QString> &message);
// The button that confirms a sheet, filled with the theme's accent. It is no default button:
// Return in a sheet's field runs the sheet's action itself, also while the button is disabled.
QPushButton *confirm(const QString &text, QWidget *parent);
QPushButton *cancel(QWidget *parent);

} // namespace SheetParts
