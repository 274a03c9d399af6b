#include "App/Inspector/SliderControl.h"

#include "App/Theme/NumberField.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

SliderControl::SliderControl(const ParamKind::Range &range, QWidget *parent)
    : ParamControl(parent)
    , m_scale(SliderScale::of(range))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_field(new NumberField(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    row->addWidget(m_field, 0, Qt::AlignVCenter);
    m_field->setFixedWidth(fieldWidth);
    setFocusProxy(m_slider);
    m_slider->setRange(0, m_scale.positions);
    m_slider->setEnabled(m_scale.movable());
    connect(m_slider, &QSlider::valueChanged, this,
        [this](int position) { send(m_scale.value(position)); });
    connect(m_field, &NumberField::valueEdited, this, &SliderControl::send);
}

void SliderControl::display(const ParamValue &value)
{
    const double number = value.asNumber().value_or(0);
    {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(m_scale.position(number));
    }
    m_field->setValue(number);
}

void SliderControl::send(double value)
{
    Q_EMIT edited(ParamValue::number(sixDecimals(value)));
}
