#include "App/History/PopoverPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The space between the card and its popover.
constexpr int gap = 4;

} // namespace

QPoint PopoverPlace::at(const QRect &card, QSize size, const QWidget *owner)
{
    QRect room = owner->window()->geometry();
    if (const QScreen *screen = QGuiApplication::screenAt(card.center()))
        room = room.intersected(screen->availableGeometry());
    const int x = std::clamp(card.center().x() - size.width() / 2, room.left(),
        std::max(room.left(), room.right() + 1 - size.width()));
    const int below = card.bottom() + 1 + gap;
    const int above = card.top() - gap - size.height();
    // Below when it fits, else above when that fits, else wherever more of it shows.
    int y = below;
    if (below + size.height() > room.bottom() + 1) {
        const bool aboveFits = above >= room.top();
        y = aboveFits || card.top() - room.top() > room.bottom() - card.bottom()
            ? std::max(above, room.top())
            : below;
    }
    return {x, y};
}
