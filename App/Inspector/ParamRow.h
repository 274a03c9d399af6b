#pragma once

#include "WexaCore/Scripts/Parameter.h"

#include <QWidget>

#include <optional>

class ParamControl;
class QToolButton;
class ScriptParameters;
class SymbolLabel;
class ThemedLabel;

// One row of the inspector: the parameter's label line and, below it, the control of its kind.
// It keeps no value: it shows what the window model holds and follows its changes, and sends
// every edit to the model for the script that was open when the row was made, so an edit that
// arrives after another script was opened is dropped there.
class ParamRow : public QWidget
{
    Q_OBJECT

public:
    ParamRow(ScriptParameters &model, Parameter parameter, std::optional<QString> script,
        QWidget *parent = nullptr);

    const Parameter &parameter() const { return m_parameter; }
    ParamControl *control() const { return m_control; }
    // Shown while the value differs from the default.
    QToolButton *resetButton() const { return m_reset; }
    // The globe of a global parameter and the information symbol of a described one; none when
    // the parameter has neither.
    SymbolLabel *globe() const { return m_globe; }
    SymbolLabel *info() const { return m_info; }

private:
    // The default as the reset arrow's help text names it.
    QString defaultText() const;
    // The value the model holds, the default when it holds none.
    ParamValue value() const;
    void follow();

    ScriptParameters &m_model;
    Parameter m_parameter;
    std::optional<QString> m_script;
    ThemedLabel *m_label;
    SymbolLabel *m_globe = nullptr;
    SymbolLabel *m_info = nullptr;
    QToolButton *m_reset;
    ParamControl *m_control;
};
