/*
 * Paints a card in two steps: face() reduces the card and the view state to plain values, then
 * paint() draws them. The rectangles come from static functions that take the item and the
 * thumbnail side, so the view can use the same ones for hit tests and for placing editors. The
 * delegate holds the view state by reference and never changes it, so the view has to ask for a
 * repaint after each change.
 */
#include "App/History/CardDelegate.h"

#include "App/History/CardText.h"
#include "App/History/HistoryCards.h"
#include "App/History/ThumbnailCache.h"
#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Library/RunStore.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

CardDelegate::CardDelegate(const HistoryCards &cards, const RunStore &store,
    ThumbnailCache &thumbnails, const ViewState &state, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_cards(cards)
    , m_store(store)
    , m_thumbnails(thumbnails)
    , m_state(state)
{ }

CardDelegate::Face CardDelegate::face(const BuildCard &card, const ViewState &state)
{
    Face face;
    face.stack = card.isStack();
    face.count = card.runs.size();
    // A stack counts as selected when any of its builds is the current one, not just its cover.
    face.selected = state.current
        && std::any_of(card.runs.begin(), card.runs.end(),
            [&state](const Run &run) { return run.id == *state.current; });
    const Run &cover = card.cover();
    face.marks = RunThumb::marks(cover, true);
    if (face.stack)
        face.marks.count = face.count;
    // Only a single build shows the note mark; a stack's cover may have a note that stays
    // unmarked.
    face.note = !face.stack && cover.note.has_value();
    // A single build without a name falls back to its time of day.
    face.title
        = face.stack ? CardText::stackTitle(card) : cover.name.value_or(CardText::time(cover));
    face.strongTitle = face.selected;
    return face;
}

QRectF CardDelegate::thumbRect(const QRect &item, qreal side)
{
    return QRectF(item.left() + margin, item.top(), side, side);
}

QRect CardDelegate::nameRect(const QRect &item, qreal side)
{
    // With a side of 72 the name line starts 74 below the item's top and is 16 high, which fills
    // the item's height of 90.
    return QRectF(item.left() + margin, item.top() + side + gap, side, labelHeight - gap)
        .toAlignedRect();
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The size depends on the side alone: 72 gives 80 by 90. No card may need another size,
    // because the view lays them out as uniform.
    return QSizeF(m_state.side + 2 * margin, m_state.side + labelHeight).toSize();
}

std::optional<QImage> CardDelegate::picture(const Run &run) const
{
    // The view asks for the reads once the row rests, so a flick does not read every card it
    // passes.
    return m_thumbnails.cached(m_store.thumbnailURL(run));
}

void CardDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row the model no longer has is skipped, as card() is then called with a valid row only.
    if (!index.isValid() || index.row() >= m_cards.rowCount())
        return;
    const BuildCard &card = m_cards.card(index.row());
    const Face look = face(card, m_state);
    const qreal side = m_state.side;
    // Everything below is drawn relative to this square, so a new layout needs changes only in the
    // rectangle functions.
    const QRectF square = thumbRect(option.rect, side);
    const bool hover = m_state.hovered == card.id;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (look.stack) {
        paintPile(*painter, square, card, look);
    } else {
        RunThumb::paint(*painter, square, picture(card.cover()), look.marks, look.selected, hover);
        if (look.note) {
            // The note mark sits 4 in from the top right corner and moves left by the pin's height
            // and 2 more when the build is pinned, so the two do not overlap.
            const qreal glyph = QFontMetricsF(Theme::Fonts::xs()).height();
            const qreal pinRoom
                = look.marks.pinned ? QFontMetricsF(Theme::Fonts::sm()).height() + 2 : 0;
            const QRectF at(square.right() - 4 - pinRoom - glyph, square.top() + 4, glyph, glyph);
            const QPixmap bubble = SymbolPixmap::tinted(QStringLiteral("text.bubble.fill"),
                int(glyph), Theme::Colors::accentText, painter->device()->devicePixelRatioF());
            painter->drawPixmap(at, bubble, QRectF(bubble.rect()));
        }
    }
    // The ring is inset by 1 because its pen is 2 wide and centred on the path; it thus stays
    // inside the square.
    if (m_state.dropTarget == card.id) {
        QPainterPath ring;
        ring.addRoundedRect(square.adjusted(1, 1, -1, -1), RunThumb::corner, RunThumb::corner);
        painter->strokePath(ring, QPen(Theme::accent(), 2));
    }
    // The name is left out while the edit field lies over it, or it would show around the field.
    if (m_state.renaming != card.id) {
        const QRect line = nameRect(option.rect, side);
        painter->setFont(Theme::Fonts::xs());
        painter->setPen(
            look.strongTitle ? QColor(Theme::Colors::text) : QColor(Theme::Colors::textSubtle));
        // Elided in the middle, so the start and the end of a long name both stay readable.
        const QString shown
            = QFontMetrics(painter->font()).elidedText(look.title, Qt::ElideMiddle, line.width());
        painter->drawText(line,
            (look.stack ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextSingleLine,
            shown);
    }
    painter->restore();
}

void CardDelegate::paintPile(
    QPainter &painter, const QRectF &square, const BuildCard &card, const Face &look) const
{
    // For a square of 72 the plates are 66 wide. They are drawn from the back at offsets 6 and 3,
    // and the cover comes last at 0, so each layer hides all but the edge of the one beneath.
    const qreal plate = square.width() - pile;
    for (const qreal offset : {pile, pile / 2}) {
        QPainterPath edge;
        edge.addRoundedRect(QRectF(square.topLeft() + QPointF(offset, offset), QSizeF(plate, plate))
                                .adjusted(0.5, 0.5, -0.5, -0.5),
            RunThumb::corner, RunThumb::corner);
        painter.fillPath(edge, QColor(Theme::Colors::bg));
        painter.strokePath(edge, QPen(QColor(Theme::Colors::borderSubtle), 1));
    }
    RunThumb::paint(painter, coverRect(square), picture(card.cover()), look.marks, look.selected,
        m_state.hovered == card.id);
}

QRectF CardDelegate::coverRect(const QRectF &square)
{
    const qreal plate = square.width() - pile;
    return QRectF(square.topLeft(), QSizeF(plate, plate));
}
