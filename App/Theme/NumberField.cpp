#include "App/Theme/NumberField.h"

#include "App/Theme/Theme.h"

#include "WexaCore/Support/NumberText.h"

#include <QPainter>

NumberField::NumberField(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFont(Theme::Fonts::base());
    setTextMargins(8, 4, 8, 4);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The rounded surface is drawn below the text; the field's own base stays clear.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    setText(shown(m_value));
    connect(this, &QLineEdit::editingFinished, this, &NumberField::commit);
}

void NumberField::setValue(double value)
{
    m_value = value;
    if (hasFocus() && isModified())
        return;
    const QString wanted = shown(value);
    if (text() != wanted)
        setText(wanted);
}

QString NumberField::shown(double value)
{
    return NumberText::rounded(value, decimals);
}

std::optional<double> NumberField::read(const QString &text)
{
    return NumberText::parse(text.trimmed());
}

void NumberField::commit()
{
    const std::optional<double> typed = read(text());
    setModified(false);
    if (typed)
        Q_EMIT valueEdited(*typed);
    // What the owner kept of the edit, or the number as it was.
    setText(shown(m_value));
}

void NumberField::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool focused = hasFocus();
        const qreal width = focused ? 2 : 1;
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(focused ? Theme::accent() : Theme::Colors::border.resolved(), width));
        painter.setBrush(Theme::Colors::surface.resolved());
        painter.drawRoundedRect(box, 4, 4);
    }
    QLineEdit::paintEvent(event);
}
