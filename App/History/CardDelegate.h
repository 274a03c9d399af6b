#pragma once

#include "App/History/RunThumb.h"

#include <QStyledItemDelegate>
#include <QUuid>

#include <optional>

class HistoryCards;
class RunStore;
class ThumbnailCache;
struct BuildCard;

// Paints the cards of the history strip: a build card (its thumbnail with marks and a note mark,
// its name or time under it) or a stack card (the newest build's thumbnail on a pile of edge
// plates, the count of builds, the stack's title). Only the cards in view are painted, so only
// their thumbnails are ever read. The view owns the view state each card is painted in.
class CardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // What the view tells the delegate about its cards.
    struct ViewState
    {
        std::optional<QUuid> current;
        QString hovered;
        QString dropTarget;
        // The card whose name line an edit field covers.
        QString renaming;
        qreal side = 72;
    };
    // What one card shows, as painted.
    struct Face
    {
        bool stack = false;
        bool selected = false;
        RunThumb::Marks marks;
        bool note = false;
        // The builds of a stack; 1 for a build card.
        qsizetype count = 1;
        QString title;
        // The title in the text colour (selected), else subtle.
        bool strongTitle = false;
    };

    static constexpr qreal labelHeight = 18;
    static constexpr qreal gap = 2;
    // The space left and right of each card: 8 points between two cards.
    static constexpr qreal margin = 4;
    // How far a stack's edge plates peek out.
    static constexpr qreal pile = 6;

    CardDelegate(const HistoryCards &cards, const RunStore &store, ThumbnailCache &thumbnails,
        const ViewState &state, QObject *parent = nullptr);

    static Face face(const BuildCard &card, const ViewState &state);
    // Where a card's thumbnail square and name line sit in its item rectangle.
    static QRectF thumbRect(const QRect &item, qreal side);
    static QRect nameRect(const QRect &item, qreal side);
    // A stack's cover in the card's thumbnail square, its edge plates peeking out under it.
    static QRectF coverRect(const QRectF &square);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintPile(
        QPainter &painter, const QRectF &square, const BuildCard &card, const Face &face) const;
    std::optional<QImage> picture(const Run &run) const;

    const HistoryCards &m_cards;
    const RunStore &m_store;
    ThumbnailCache &m_thumbnails;
    const ViewState &m_state;
};
