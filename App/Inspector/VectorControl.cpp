#include "App/Inspector/VectorControl.h"

#include "App/Inspector/VectorText.h"
#include "App/Theme/NumberField.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

VectorControl::VectorControl(qsizetype defaultSize, QWidget *parent)
    : ParamControl(parent)
    , m_defaultSize(defaultSize)
    , m_row(new QHBoxLayout)
    , m_text(new QLineEdit(this))
    , m_problem(new ThemedLabel(Theme::Colors::dangerText, Theme::Fonts::sm(), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    column->addLayout(m_row);
    column->addWidget(m_text);
    column->addWidget(m_problem);
    m_text->setFont(Theme::Fonts::base());
    m_text->hide();
    m_problem->setWordWrap(true);
    m_problem->hide();
    connect(m_text, &QLineEdit::editingFinished, this, &VectorControl::commit);
}

void VectorControl::display(const ParamValue &value)
{
    const std::optional<QList<double>> components = value.asVector();
    const bool same = components.has_value() == m_isVector
        && components.value_or(QList<double>()) == m_components;
    m_isVector = components.has_value();
    m_components = components.value_or(QList<double>());
    const bool asList = m_defaultSize > fieldLimit || m_components.size() > fieldLimit;
    showFields(asList ? 0 : m_components.size());
    const bool listed = asList && m_isVector;
    m_text->setVisible(listed);
    if (!listed) {
        m_refused = false;
        m_problem->hide();
        return;
    }
    // What the user is typing stays until it is committed, and a refused text with its sentence
    // until the value itself changes.
    if ((m_text->hasFocus() && m_text->isModified()) || (m_refused && same))
        return;
    showList();
}

void VectorControl::showFields(qsizetype count)
{
    while (m_fields.size() > count)
        delete m_fields.takeLast();
    while (m_fields.size() < count) {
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

void VectorControl::showList()
{
    const VectorText::Written list = VectorText::written(m_components, textLimit);
    m_text->setReadOnly(!list.whole);
    if (m_text->text() != list.text)
        m_text->setText(list.text);
    m_text->setCursorPosition(0);
    m_text->setModified(false);
    m_refused = false;
    if (list.whole) {
        m_problem->hide();
        return;
    }
    m_problem->setText(QStringLiteral("This list holds %1 numbers, too many to edit here. Change "
                                      "it in the script.")
                           .arg(m_components.size()));
    m_problem->show();
}

void VectorControl::commit()
{
    if (m_text->isReadOnly() || !m_text->isModified())
        return;
    m_text->setModified(false);
    const std::optional<QList<double>> typed = VectorText::read(m_text->text());
    if (!typed) {
        m_refused = true;
        m_problem->setText(VectorText::unreadable());
        m_problem->show();
        return;
    }
    Q_EMIT edited(ParamValue::vector(*typed));
    // What the model kept: the new list, or the old one when it dropped the edit.
    showList();
}
