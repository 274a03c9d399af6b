#include "App/Inspector/NumberControl.h"

#include "App/Theme/NumberField.h"

#include <QHBoxLayout>

NumberControl::NumberControl(QWidget *parent)
    : ParamControl(parent)
    , m_field(new NumberField(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_field);
    setFocusProxy(m_field);
    connect(m_field, &NumberField::valueEdited, this,
        [this](double value) { Q_EMIT edited(ParamValue::number(sixDecimals(value))); });
}

void NumberControl::display(const ParamValue &value)
{
    m_field->setValue(value.asNumber().value_or(0));
}
