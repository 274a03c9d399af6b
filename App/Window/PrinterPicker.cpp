#include "App/Window/PrinterPicker.h"

#include "App/Studio/Studio.h"

#include <QSignalBlocker>

PrinterPicker::PrinterPicker(Studio &studio, QWidget *parent)
    : QComboBox(parent)
    , m_studio(studio)
{
    setObjectName(QStringLiteral("printerPicker"));
    setAccessibleName(QStringLiteral("Printer"));
    setToolTip(QStringLiteral("Printer bed and fit check"));
    setFocusPolicy(Qt::NoFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(&studio.services(), &ServiceSettings::printersChanged, this, &PrinterPicker::refresh);
    connect(&studio.batches(), &BatchModel::progressChanged, this, &PrinterPicker::refresh);
    connect(this, &QComboBox::activated, this, &PrinterPicker::choose);
    refresh();
}

void PrinterPicker::refresh()
{
    const PrinterList &printers = m_studio.services().printers();
    const QSignalBlocker blocker(this);
    clear();
    int selected = -1;
    for (const Printer &printer : printers.items) {
        if (printer.id == printers.current)
            selected = count();
        addItem(printer.name, printer.id);
    }
    setCurrentIndex(selected);
    setEnabled(!printers.items.isEmpty() && !m_studio.batches().progress());
}

void PrinterPicker::choose(int index)
{
    if (index < 0 || m_studio.batches().progress())
        return;
    PrinterList printers = m_studio.services().printers();
    printers.select(itemData(index).toUuid());
    m_studio.services().setPrinters(printers);
}
