#include "App/Theme/PopoverPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The space between the control and its popover.
constexpr int gap = 4;

} // namespace

QPoint PopoverPlace::at(const QRect &control, QSize size, const QWidget *owner)
{
    QRect room = owner->window()->geometry();
    if (const QScreen *screen = QGuiApplication::screenAt(control.center()))
        room = room.intersected(screen->availableGeometry());
    const int x = std::clamp(control.center().x() - size.width() / 2, room.left(),
        std::max(room.left(), room.right() + 1 - size.width()));
    const int below = control.bottom() + 1 + gap;
    const int above = control.top() - gap - size.height();
    // Below when it fits, else above when that fits, else wherever more of it shows.
    int y = below;
    if (below + size.height() > room.bottom() + 1) {
        const bool aboveFits = above >= room.top();
        y = aboveFits || control.top() - room.top() > room.bottom() - control.bottom()
            ? std::max(above, room.top())
            : below;
    }
    return {x, y};
}
