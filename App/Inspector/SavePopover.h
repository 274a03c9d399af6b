#pragma once

#include <QFrame>

class QLineEdit;
class QToolButton;
class ScriptParameters;

// The small popup in which the user names the current values as a preset, with an optional
// note and a pin that shows it as a chip. A click outside it or Escape closes it without saving;
// opening it again starts from empty fields.
class SavePopover : public QFrame
{
    Q_OBJECT

public:
    static constexpr int popoverWidth = 240;

    explicit SavePopover(ScriptParameters &model, QWidget *parent = nullptr);

    // Empties the fields and shows the popup below the anchor, inside the anchor's window: the
    // save button sits at the window's edge, where a popup centred on it would run past.
    void openBelow(QWidget *anchor);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *noteField() const { return m_note; }
    QToolButton *pinButton() const { return m_pin; }
    QToolButton *saveButton() const { return m_save; }

private:
    void save();
    void followName();

    ScriptParameters &m_model;
    QLineEdit *m_name;
    QLineEdit *m_note;
    QToolButton *m_pin;
    QToolButton *m_save;
};
