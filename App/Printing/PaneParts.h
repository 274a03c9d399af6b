#pragma once

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

// What the printers, slicers and library panes share: a section title, and the borderless
// remove button of a row.
namespace PaneParts {

QLabel *title(const QString &text, QWidget *parent);
QToolButton *removeButton(const QString &help, QWidget *parent);

} // namespace PaneParts
