#pragma once

#include "App/Inspector/ParamControl.h"

#include <QList>

class NumberField;
class QHBoxLayout;
class QLineEdit;
class ThemedLabel;

// The components of a vector value. A short vector shows one number field per component; an
// edit there sends the whole vector as last shown with the one component replaced, as typed, and
// never changes the number of components. A vector whose default or value is longer shows one
// text field holding the whole list instead, read when the edit is committed (Return, or the
// focus leaving the field); a text that is no list keeps the value and says why under the field.
// A list too long to edit by hand is shown by its beginning and not edited here, so the row's
// cost stays bounded whatever the script holds. A value that is not a vector shows no field.
class VectorControl : public ParamControl
{
    Q_OBJECT

public:
    // Vectors of at most this many components get a number field each.
    static constexpr qsizetype fieldLimit = 4;
    // The longest list text the text field offers for editing, in characters.
    static constexpr qsizetype textLimit = 4096;

    // `defaultSize`: the number of components of the parameter's default.
    explicit VectorControl(qsizetype defaultSize, QWidget *parent = nullptr);

    void display(const ParamValue &value) override;

    // The number fields of a short vector; none while the text field shows.
    const QList<NumberField *> &fields() const { return m_fields; }
    // The one field of a long vector; hidden while number fields show.
    QLineEdit *text() const { return m_text; }
    // The sentence under the text field: why a typed text was not taken, or that the list is
    // too long to edit here. Hidden when there is none.
    ThemedLabel *problem() const { return m_problem; }

private:
    void showFields(qsizetype count);
    void showList();
    void commit();

    qsizetype m_defaultSize;
    QHBoxLayout *m_row;
    QLineEdit *m_text;
    ThemedLabel *m_problem;
    QList<double> m_components;
    bool m_isVector = false;
    // The field holds a typed text that was not a list.
    bool m_refused = false;
    QList<NumberField *> m_fields;
};
