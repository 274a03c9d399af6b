#pragma once

#include "App/Inspector/ParamControl.h"

#include <QColor>

class QPushButton;
class ThemedLabel;

// A colour well and the value's text beside it. The well opens a colour sheet on the window;
// a picked colour is sent as "#RRGGBB" in upper case, whatever form the script used.
class ColourControl : public ParamControl
{
    Q_OBJECT

public:
    explicit ColourControl(QWidget *parent = nullptr);

    void display(const ParamValue &value) override;

    QPushButton *well() const { return m_well; }
    const QColor &colour() const { return m_colour; }
    ThemedLabel *text() const { return m_text; }

private:
    void pick();

    QPushButton *m_well;
    ThemedLabel *m_text;
    QColor m_colour;
};
