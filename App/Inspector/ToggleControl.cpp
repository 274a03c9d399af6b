#include "App/Inspector/ToggleControl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

ToggleControl::ToggleControl(QWidget *parent)
    : ParamControl(parent)
    , m_box(new QCheckBox(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_box);
    row->addStretch(1);
    setFocusProxy(m_box);
    connect(m_box, &QCheckBox::toggled, this,
        [this](bool on) { Q_EMIT edited(ParamValue::boolean(on)); });
}

void ToggleControl::display(const ParamValue &value)
{
    const QSignalBlocker quiet(m_box);
    m_box->setChecked(value.asBool().value_or(false));
}
