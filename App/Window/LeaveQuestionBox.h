#pragma once

#include "App/Studio/UserPrompts.h"

#include <QPointer>

class QWidget;

// The question asked before unsaved script text would be left: "Save", "Discard" or "Cancel",
// as a dialog modal to the window (to the application while no window shows), awaited until the
// user answers. Escape or closing it answers "Cancel".
namespace LeaveQuestionBox {

QCoro::Task<UserPrompts::LeaveAnswer> ask(
    QPointer<QWidget> window, QString fileName, QString action);

} // namespace LeaveQuestionBox
