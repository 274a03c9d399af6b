#pragma once

#include <QComboBox>

class Studio;

// The toolbar's printer picker: the user's printers in their order, the current one selected.
// Choosing one makes it current and stores the list; it is off while there is no printer or a
// batch runs.
class PrinterPicker : public QComboBox
{
    Q_OBJECT

public:
    explicit PrinterPicker(Studio &studio, QWidget *parent = nullptr);

private:
    void refresh();
    void choose(int index);

    Studio &m_studio;
};
