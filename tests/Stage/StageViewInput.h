#pragma once

// Pointer input for the stage view's tests: mouse events sent straight to the widget with the
// buttons held, as a real press, drag and release deliver them.

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>

namespace StageViewInput {

inline void send(
    QWidget &widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void press(QWidget &widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    send(widget, QEvent::MouseButtonPress, at, button, button);
}

inline void move(QWidget &widget, QPointF at, Qt::MouseButton held = Qt::LeftButton)
{
    send(widget, QEvent::MouseMove, at, Qt::NoButton, held);
}

inline void release(QWidget &widget, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    send(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// A press, moves in `steps` even steps to `to`, and the release there.
inline void drag(QWidget &widget, QPointF from, QPointF to, int steps = 10,
    Qt::MouseButton button = Qt::LeftButton)
{
    press(widget, from, button);
    for (int i = 1; i <= steps; ++i)
        move(widget, from + (to - from) * (double(i) / steps), button);
    release(widget, to, button);
}

inline void click(QWidget &widget, QPointF at)
{
    press(widget, at);
    release(widget, at);
}

inline void doubleClick(QWidget &widget, QPointF at)
{
    click(widget, at);
    send(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    release(widget, at);
}

// Wheel notches of 120 eighths of a degree; positive turns away from the user.
inline void wheel(QWidget &widget, QPointF at, int notches)
{
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

} // namespace StageViewInput
