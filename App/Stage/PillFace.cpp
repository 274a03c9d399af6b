/*
 * Measures and draws a symbol with a text. sizeHint() and paint() both build on the font's height,
 * the padding and the gap, so a change to the layout of one has to be matched in the other. The
 * colours function must be set before painting, since calling an empty std::function throws.
 */
#include "App/Stage/PillFace.h"

#include "App/Stage/StagePanel.h"
#include "App/Theme/SymbolPixmap.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

constexpr int gap = 8;

} // namespace

QSize PillFace::sizeHint() const
{
    if (box)
        return *box;
    const QFontMetrics metrics(font);
    int width = padding.left() + padding.right();
    // The symbol is a square as high as the font: at a height of 16, with a text beside it, it
    // adds 16 + 8 = 24 points.
    if (!symbol.isEmpty())
        width += metrics.height() + (text.isEmpty() ? 0 : gap);
    // Advances are fractional; the whole points round up, so the text is never elided at its own
    // size.
    width += int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
    return {width, padding.top() + padding.bottom() + metrics.height()};
}

void PillFace::paint(QPainter &painter, const QRect &rect, qreal devicePixelRatio) const
{
    const Colours now = colours();
    StagePanel::paintShape(painter, rect, 8, now.fill, now.outline);
    const QFontMetrics metrics(font);
    const int side = metrics.height();
    const QPixmap icon = symbol.isEmpty()
        ? QPixmap()
        : SymbolPixmap::tinted(symbol, side, now.text, devicePixelRatio);
    if (box) {
        const QRect place(rect.center() - QPoint(side / 2, side / 2), QSize(side, side));
        painter.drawPixmap(place, icon);
        return;
    }
    const QRect inner = rect.marginsRemoved(padding);
    int x = inner.left();
    if (!icon.isNull()) {
        painter.drawPixmap(QRect(x, inner.top() + (inner.height() - side) / 2, side, side), icon);
        x += side + gap;
    }
    painter.setFont(font);
    painter.setPen(now.text);
    // QRect::right() is left + width - 1, so the + 1 restores the full remaining width.
    const QRect textRect(x, inner.top(), inner.right() - x + 1, inner.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
        metrics.elidedText(text, Qt::ElideRight, textRect.width()));
}
