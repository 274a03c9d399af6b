#pragma once

#include "App/Printing/PaneRow.h"

#include "WexaCore/Printing/Slicer.h"

// One slicer of the slicers pane: its name, what starts it, and the remove button. It shows the
// slicer it is given, leaving a field the user is typing in alone, and reports every edit.
class SlicerRow : public PaneRow
{
    Q_OBJECT

public:
    explicit SlicerRow(const Slicer &slicer, QWidget *parent = nullptr);

    const QUuid &id() const override { return m_slicer.id; }
    void showSlicer(const Slicer &slicer);

    QLineEdit *targetField() const { return m_target; }

Q_SIGNALS:
    void edited(const Slicer &slicer);

private:
    Slicer m_slicer;
    QLineEdit *m_target;
};
