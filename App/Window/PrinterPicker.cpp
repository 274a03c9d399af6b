#include "App/Window/PrinterPicker.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/ServiceSettings.h"

#include <QSignalBlocker>

PrinterPicker::PrinterPicker(ServiceSettings &services, const BatchModel &batches, QWidget *parent)
    : QComboBox(parent)
    , m_services(services)
    , m_batches(batches)
{
    setObjectName(QStringLiteral("printerPicker"));
    setAccessibleName(QStringLiteral("Printer"));
    setToolTip(QStringLiteral("Printer bed and fit check"));
    setFocusPolicy(Qt::NoFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(&services, &ServiceSettings::printersChanged, this, &PrinterPicker::refresh);
    connect(&batches, &BatchModel::progressChanged, this, &PrinterPicker::refresh);
    connect(this, &QComboBox::activated, this, &PrinterPicker::choose);
    refresh();
}

void PrinterPicker::refresh()
{
    const PrinterList &printers = m_services.printers();
    const QSignalBlocker blocker(this);
    clear();
    int selected = -1;
    for (const Printer &printer : printers.items) {
        if (printer.id == printers.current)
            selected = count();
        addItem(printer.name, printer.id);
    }
    setCurrentIndex(selected);
    setEnabled(!printers.items.isEmpty() && !m_batches.progress());
}

void PrinterPicker::choose(int index)
{
    if (index < 0 || m_batches.progress())
        return;
    PrinterList printers = m_services.printers();
    printers.select(itemData(index).toUuid());
    m_services.setPrinters(printers);
}
