#include "App/History/NameField.h"

#include "App/Theme/Theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

NameField::NameField(
    const QString &name, const QString &placeholder, const QFont &font, QWidget *parent)
    : QLineEdit(name, parent)
{
    setFrame(false);
    setFont(font);
    setPlaceholderText(placeholder);
    setAlignment(Qt::AlignCenter);
    setTextMargins(4, 0, 4, 0);
    // The rounded background is painted here, under the text.
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}

void NameField::begin(const QRect &rect)
{
    setGeometry(rect);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void NameField::commit()
{
    if (m_ended)
        return;
    m_ended = true;
    Q_EMIT committed(text());
}

void NameField::cancel()
{
    if (m_ended)
        return;
    m_ended = true;
    Q_EMIT cancelled();
}

void NameField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        commit();
        return;
    case Qt::Key_Escape:
        event->accept();
        cancel();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void NameField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // A popup (the field's own context menu) takes the focus only for a moment.
    if (event->reason() != Qt::PopupFocusReason)
        commit();
}

void NameField::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.fillPath(frame, QColor(Theme::Colors::bg));
        painter.strokePath(frame, QPen(QColor(Theme::Colors::focus), 1));
    }
    QLineEdit::paintEvent(event);
}
