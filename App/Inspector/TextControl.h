#pragma once

#include "App/Inspector/ParamControl.h"

class QLineEdit;

// A one-line text field; every keystroke sends the whole text.
class TextControl : public ParamControl
{
    Q_OBJECT

public:
    explicit TextControl(QWidget *parent = nullptr);

    void display(const ParamValue &value) override;

    QLineEdit *field() const { return m_field; }

private:
    QLineEdit *m_field;
};
