#pragma once

#include "WexaCore/Printing/Slicer.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

// One slicer of the slicers pane: its name, what starts it, and the remove button. It shows the
// slicer it is given, leaving a field the user is typing in alone, and reports every edit.
class SlicerRow : public QWidget
{
    Q_OBJECT

public:
    explicit SlicerRow(const Slicer &slicer, QWidget *parent = nullptr);

    const QUuid &id() const { return m_slicer.id; }
    void showSlicer(const Slicer &slicer);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *targetField() const { return m_target; }
    QToolButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void edited(const Slicer &slicer);
    void removeAsked(const QUuid &id);

private:
    Slicer m_slicer;
    QLineEdit *m_name;
    QLineEdit *m_target;
    QToolButton *m_remove;
};
