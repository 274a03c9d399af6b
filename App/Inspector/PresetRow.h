#pragma once

#include <QList>
#include <QWidget>

class PresetChip;
class QHBoxLayout;
class QToolButton;
class SavePopover;
class ScriptParameters;
class ThemedLabel;

// The presets of the open script above the inspector's sections: the last failure to read or
// save them, one chip per pinned preset, a menu of the others and the button that saves the
// current values as a new preset. Applying a preset replaces every value at once.
class PresetRow : public QWidget
{
    Q_OBJECT

public:
    explicit PresetRow(ScriptParameters &model, QWidget *parent = nullptr);

    ThemedLabel *message() const { return m_message; }
    const QList<PresetChip *> &chips() const { return m_chips; }
    // Hidden while every preset is pinned.
    QToolButton *moreButton() const { return m_more; }
    QToolButton *saveButton() const { return m_save; }
    SavePopover *popover() const { return m_popover; }

private:
    void followPresets();
    void followMessage();
    void followValues();

    ScriptParameters &m_model;
    ThemedLabel *m_message;
    QHBoxLayout *m_row;
    QList<PresetChip *> m_chips;
    QToolButton *m_more;
    QToolButton *m_save;
    SavePopover *m_popover;
};
