/*
 * Makes a button whose face is its child widgets: the layout gives its size, childEvent() lets the
 * mouse pass through each added widget to the button, and paintEvent() adds only a focus frame.
 */
#include "App/Chat/RowButton.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

RowButton::RowButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by a click, so a mouse press does not bring up the focus frame.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RowButton::sizeHint() const
{
    return m_row->sizeHint();
}

QSize RowButton::minimumSizeHint() const
{
    return m_row->minimumSize();
}

void RowButton::paintEvent(QPaintEvent *)
{
    // The row's widgets draw the face; the button itself shows only where the keyboard is.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void RowButton::childEvent(QChildEvent *event)
{
    QAbstractButton::childEvent(event);
    // A child can be announced from its base constructor, so only QWidget's own members are used
    // on it here.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}
