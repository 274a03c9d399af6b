#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a popover opens: centred under the control it belongs to (a card of the strip, the
// inspector's save button), or over it when there is no room below. The room is the window the
// control is in, cut to the screen, so a popover beside the window's edge or at its foot opens
// inside the window rather than past its edge.
namespace PopoverPlace {

// The popover's top left corner, in global coordinates, for the control's global rectangle;
// `owner` is a widget of the window the popover belongs to.
QPoint at(const QRect &control, QSize size, const QWidget *owner);

} // namespace PopoverPlace
