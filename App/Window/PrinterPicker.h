#pragma once

#include <QComboBox>

class BatchModel;
class ServiceSettings;

// The toolbar's printer picker: the user's printers in their order, the current one selected.
// Choosing one makes it current and stores the list; it is off while there is no printer or a
// batch runs.
class PrinterPicker : public QComboBox
{
    Q_OBJECT

public:
    PrinterPicker(ServiceSettings &services, const BatchModel &batches, QWidget *parent = nullptr);

private:
    void refresh();
    void choose(int index);

    ServiceSettings &m_services;
    const BatchModel &m_batches;
};
