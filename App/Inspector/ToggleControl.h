#pragma once

#include "App/Inspector/ParamControl.h"

class QCheckBox;

// A switch for an on/off parameter.
class ToggleControl : public ParamControl
{
    Q_OBJECT

public:
    explicit ToggleControl(QWidget *parent = nullptr);

    void display(const ParamValue &value) override;

    QCheckBox *box() const { return m_box; }

private:
    QCheckBox *m_box;
};
