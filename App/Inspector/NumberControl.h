#pragma once

#include "App/Inspector/ParamControl.h"

class NumberField;

// A number field as wide as the row.
class NumberControl : public ParamControl
{
    Q_OBJECT

public:
    explicit NumberControl(QWidget *parent = nullptr);

    void display(const ParamValue &value) override;

    NumberField *field() const { return m_field; }

private:
    NumberField *m_field;
};
