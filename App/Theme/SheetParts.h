#pragma once

#include <QString>

#include <optional>

class QBoxLayout;
class QColor;
class QDialog;
class QFont;
class QLabel;
class QPushButton;
class QWidget;

// The pieces every sheet shares: a heading, a muted line under it, the colour of a text, the
// message of a refusal, and the row of Cancel and the prominent confirming button. Every text is
// plain: names and messages are shown exactly as written.
namespace SheetParts {

// Sets the colour of the widget's text, keeping the rest of its palette.
void setTextColour(QWidget *widget, const QColor &colour);
// A label that shows its text exactly as written, in the font given.
QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent);
QLabel *heading(const QString &text, QWidget *parent);
QLabel *note(const QString &text, QWidget *parent);
// Wraps onto as many lines as it needs, in the danger colour; hidden while there is none.
QLabel *error(QWidget *parent);
void showError(QLabel *label, const std::optional<QString> &message);
// Adds the sheet's button row to its column: "Cancel" on the left, which rejects the sheet, a
// flexible space, and the confirming button on the right, filled with the theme's accent, which
// is returned. Neither is a default button: Return in a sheet's field runs the sheet's action
// itself, also while the confirming button is disabled.
QPushButton *buttons(QDialog *sheet, QBoxLayout *column, const QString &confirmText);

} // namespace SheetParts
