#pragma once

#include "App/Inspector/ParamControl.h"
#include "App/Inspector/SliderScale.h"

class NumberField;
class QSlider;

// A slider over the parameter's range with a number field beside it; both edit one number.
// A number typed into the field is kept as typed (rounded to six decimals), also outside the
// slider's range.
class SliderControl : public ParamControl
{
    Q_OBJECT

public:
    static constexpr int fieldWidth = 64;

    SliderControl(const ParamKind::Range &range, QWidget *parent = nullptr);

    void display(const ParamValue &value) override;

    const SliderScale &scale() const { return m_scale; }
    QSlider *slider() const { return m_slider; }
    NumberField *field() const { return m_field; }

private:
    void send(double value);

    SliderScale m_scale;
    QSlider *m_slider;
    NumberField *m_field;
};
