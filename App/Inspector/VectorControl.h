#pragma once

#include "App/Inspector/ParamControl.h"

#include <QList>

class NumberField;
class QHBoxLayout;

// One number field per component of a vector value, none for a value that is not a vector.
// An edit sends the whole vector as last shown with the one component replaced, as typed; the
// number of components never changes from here.
class VectorControl : public ParamControl
{
    Q_OBJECT

public:
    explicit VectorControl(QWidget *parent = nullptr);

    void display(const ParamValue &value) override;

    const QList<NumberField *> &fields() const { return m_fields; }

private:
    QHBoxLayout *m_row;
    QList<double> m_components;
    QList<NumberField *> m_fields;
};
