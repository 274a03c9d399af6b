#pragma once

#include "App/Printing/PaneRow.h"

#include "WexaCore/Printing/Printer.h"
#include "WexaCore/Printing/Slicer.h"

#include <QList>

class NumberField;
class QComboBox;

// One printer of the printers pane: its name, the three sides of its bed, its slicer and the
// remove button. It shows the printer it is given, leaving a field the user is typing in alone,
// and reports every edit as the printer changed.
class PrinterRow : public PaneRow
{
    Q_OBJECT

public:
    PrinterRow(const Printer &printer, const QList<Slicer> &slicers, QWidget *parent = nullptr);

    // The column headings over the rows, each as wide as its column: Name, the bed's three sides
    // (Width, Depth, Height) and Slicer.
    static QWidget *headings(QWidget *parent);

    const QUuid &id() const override { return m_printer.id; }
    void showPrinter(const Printer &printer);

    const QList<NumberField *> &bedFields() const { return m_bed; }
    QComboBox *slicerChoice() const { return m_slicer; }

Q_SIGNALS:
    void edited(const Printer &printer);

private:
    Printer m_printer;
    QList<NumberField *> m_bed;
    QComboBox *m_slicer;
};
