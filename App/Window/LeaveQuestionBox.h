#pragma once

#include "App/Studio/Studio.h"

class QWidget;

// The question asked before unsaved script text would be left: "Save", "Discard" or "Cancel",
// as a dialog modal to the window (to the application while no window shows), opened without a
// loop of its own and awaited until the user answers. Escape or closing it answers "Cancel".
namespace LeaveQuestionBox {

// The question for the window model, shown over `window` (which may go away meanwhile).
Studio::LeaveQuestion over(QWidget *window);

} // namespace LeaveQuestionBox
