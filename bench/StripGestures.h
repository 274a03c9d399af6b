#pragma once

// What a user's hand does on the history strip, for the benchmark that times the strip's
// actions: bringing a card into view, opening a card's or a row's context menu and choosing an
// item, clicking a card, typing into a field, dropping a dragged build on
// a card. Everything goes through the widgets' own event handlers.

#include "App/History/CardDelegate.h"
#include "App/History/CardView.h"
#include "App/History/HistoryCards.h"

#include "WexaCore/Library/RunDrag.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <optional>

namespace StripGestures {

// The id of the card that holds the build; empty when the strip shows none.
inline QString cardOf(CardView &view, const QUuid &run)
{
    const int row = view.cards().rowHolding(run);
    return row < 0 ? QString() : view.cards().card(row).id;
}

// The build as the strip's cards show it; none when no card holds it.
inline std::optional<Run> shown(CardView &view, const QUuid &id)
{
    const int row = view.cards().rowHolding(id);
    if (row < 0)
        return std::nullopt;
    for (const Run &run : view.cards().card(row).runs) {
        if (run.id == id)
            return run;
    }
    return std::nullopt;
}

// Scrolls the card to the middle of the row, as a user does before pointing at it.
inline void bringIntoView(CardView &view, const QString &cardId)
{
    const int row = view.cards().rowOf(cardId);
    if (row >= 0)
        view.scrollTo(view.cards().index(row), QAbstractItemView::PositionAtCenter);
}

inline QPoint thumbCentre(CardView &view, const QString &cardId)
{
    return CardDelegate::thumbRect(view.cardRect(cardId), view.side()).center().toPoint();
}

inline void click(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// Opens the context menu of the widget at the point, as a right click does; the menu shown.
inline QMenu *menuAt(QWidget *widget, const QPoint &at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(top); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Closes the menu and triggers its item, in the order a click on the item does, so a popup the
// item opens stays open; false when the menu lacks the item or it is disabled.
inline bool choose(QMenu *menu, const QString &text)
{
    if (!menu)
        return false;
    menu->close();
    for (QAction *action : menu->actions()) {
        if (action->text() == text && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// Opens the card's menu and chooses the item.
inline bool chooseOnCard(CardView &view, const QString &cardId, const QString &item)
{
    return choose(menuAt(view.viewport(), thumbCentre(view, cardId)), item);
}

// Types the text into the field and presses Return; false when there is no field.
inline bool typeAndReturn(QWidget *field, const QString &text)
{
    if (!field)
        return false;
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    return true;
}

// Drops the build, as a drag out of another card carries it, on the card: the enter, move and
// drop events the platform's drag sends to the viewport.
inline void drop(CardView &view, const QUuid &dragged, const QString &onto)
{
    QMimeData data;
    data.setText(RunDrag::payload(dragged));
    const QPoint at = thumbCentre(view, onto);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &dropped);
}

} // namespace StripGestures
