#include "App/Inspector/TextControl.h"

#include "App/Theme/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

TextControl::TextControl(QWidget *parent)
    : ParamControl(parent)
    , m_field(new QLineEdit(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_field);
    setFocusProxy(m_field);
    m_field->setFont(Theme::Fonts::base());
    connect(m_field, &QLineEdit::textEdited, this,
        [this](const QString &text) { Q_EMIT edited(ParamValue::string(text)); });
}

void TextControl::display(const ParamValue &value)
{
    const QString text = value.asString().value_or(QString());
    // Setting an equal text would move the caret of a user typing to the end.
    if (m_field->text() == text)
        return;
    const QSignalBlocker quiet(m_field);
    m_field->setText(text);
}
