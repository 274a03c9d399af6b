#pragma once

class QWidget;

// The Edit menu's commands carried out by the widget that has the keyboard focus: text fields and
// editors undo, cut, copy and paste their text, lists select all their rows. A widget that only
// passes its focus on (a spin box's inner field) is looked through.
namespace EditRouting {

enum class Edit { undo, redo, cut, copy, paste, selectAll };

// False when the widget, or none, cannot do it.
bool run(QWidget *focus, Edit edit);

} // namespace EditRouting
