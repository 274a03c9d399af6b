#include "App/Inspector/VectorControl.h"

#include "App/Inspector/NumberField.h"

#include <QHBoxLayout>

VectorControl::VectorControl(QWidget *parent)
    : ParamControl(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
}

void VectorControl::display(const ParamValue &value)
{
    m_components = value.asVector().value_or(QList<double>());
    while (m_fields.size() > m_components.size())
        delete m_fields.takeLast();
    while (m_fields.size() < m_components.size()) {
        auto *field = new NumberField(this);
        const qsizetype index = m_fields.size();
        connect(field, &NumberField::valueEdited, this, [this, index](double typed) {
            QList<double> components = m_components;
            components[index] = typed;
            Q_EMIT edited(ParamValue::vector(components));
        });
        m_row->addWidget(field, 1);
        m_fields.append(field);
    }
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_fields.at(i)->setValue(m_components.at(i));
}
