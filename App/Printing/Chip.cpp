#include "App/Printing/Chip.h"

#include "App/Theme/Accent.h"
#include "App/Theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int sidePadding = 8;
constexpr int endPadding = 4;

} // namespace

Chip::Chip(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(Theme::Fonts::sm());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void Chip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize Chip::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * sidePadding, metrics.height() + 2 * endPadding};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Theme::accent();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, m_selected ? accent : QColor(Theme::Colors::surfaceHover));
    if (hasFocus()) {
        painter.setPen(QPen(QColor(Theme::Colors::focus), 1));
        painter.drawPath(shape);
    }
    painter.setPen(m_selected ? Accent::fg(accent) : QColor(Theme::Colors::text));
    painter.drawText(rect(), Qt::AlignCenter, text());
}
