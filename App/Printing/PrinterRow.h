#pragma once

#include "WexaCore/Printing/Printer.h"
#include "WexaCore/Printing/Slicer.h"

#include <QList>
#include <QWidget>

class NumberField;
class QComboBox;
class QLineEdit;
class QToolButton;

// One printer of the printers pane: its name, the three sides of its bed, its slicer and the
// remove button. It shows the printer it is given, leaving a field the user is typing in alone,
// and reports every edit as the printer changed.
class PrinterRow : public QWidget
{
    Q_OBJECT

public:
    PrinterRow(const Printer &printer, const QList<Slicer> &slicers, QWidget *parent = nullptr);

    const QUuid &id() const { return m_printer.id; }
    void showPrinter(const Printer &printer);

    QLineEdit *nameField() const { return m_name; }
    const QList<NumberField *> &bedFields() const { return m_bed; }
    QComboBox *slicerChoice() const { return m_slicer; }
    QToolButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void edited(const Printer &printer);
    void removeAsked(const QUuid &id);

private:
    Printer m_printer;
    QLineEdit *m_name;
    QList<NumberField *> m_bed;
    QComboBox *m_slicer;
    QToolButton *m_remove;
};
