#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a popover of the strip opens: centred under the card it belongs to, or over it when
// there is no room below. The room is the window the strip is in, cut to the screen, so a
// popover of the strip at the window's foot opens inside the window rather than below its edge.
namespace PopoverPlace {

// The popover's top left corner, in global coordinates, for the card's global rectangle; `owner`
// is a widget of the window the popover belongs to.
QPoint at(const QRect &card, QSize size, const QWidget *owner);

} // namespace PopoverPlace
