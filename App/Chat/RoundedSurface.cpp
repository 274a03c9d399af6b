#include "App/Chat/RoundedSurface.h"

#include "App/Theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace RoundedSurface {

void paint(QPainter &painter, const QRectF &rect, const QColor &outline)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the edge, so the card sits half a pixel inside.
    const QRectF card = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(QColor(Theme::Colors::surface));
    painter.drawRoundedRect(card, 8, 8);
    painter.restore();
}

} // namespace RoundedSurface
