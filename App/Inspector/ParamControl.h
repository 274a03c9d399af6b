#pragma once

#include "WexaCore/Scripts/ParamValue.h"

#include <QWidget>

struct Parameter;

// The control of one parameter row, chosen by the parameter's kind. It keeps no value of its
// own: the row shows it the value the window model holds, and it reports each edit the user makes.
// Showing a value never reports an edit, so a control and the model never echo each other.
class ParamControl : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The control that fits the parameter's kind.
    static ParamControl *make(const Parameter &parameter, QWidget *parent = nullptr);
    // A number as slider and number controls send it: rounded to six decimals, halves away
    // from zero.
    static double sixDecimals(double value);

    // Shows a value; one of another kind than the control takes shows its neutral state.
    virtual void display(const ParamValue &value) = 0;

Q_SIGNALS:
    void edited(const ParamValue &value);
};
