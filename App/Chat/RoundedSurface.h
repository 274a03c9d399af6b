#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The card the chat draws under a chip, the message field and a tool call's detail: the surface
// colour in a rectangle with 8-pixel corners and a 1-pixel outline.
namespace RoundedSurface {

void paint(QPainter &painter, const QRectF &rect, const QColor &outline);

} // namespace RoundedSurface
