#pragma once

#include "App/Studio/ExportPlace.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// What the window model needs from a person to finish a user's command: whether to leave
// unsaved text, where an export goes, and which application opens a file just written; and the
// sentence of a command that could not be carried out outside the builds' own status. The
// window implements it with its dialogs; model tests give a double. It is handed to the model
// in its environment when the model is made, so no command can reach a question nobody asks.
//
// Every question is awaited on the main thread without a loop of its own.
class UserPrompts
{
public:
    // The answer to the question asked before unsaved text would be left.
    enum class LeaveAnswer { save, discard, cancel };

    virtual ~UserPrompts() = default;

    // Asks "Save changes to <file>?" for an action ("switch models", "quit", …).
    virtual QCoro::Task<LeaveAnswer> leave(QString fileName, QString action) = 0;
    // Asks where an export goes: a file to save or a folder to fill; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> exportPlace(ExportPlace place) = 0;
    // Offers to open a file just written in an application that reads it, and opens it there
    // when the user says so; resumes once the user has answered (at once when no application
    // opens the file).
    virtual QCoro::Task<> offerOpen(QString file) = 0;
    // Tells the user why a command could not be carried out; returns at once.
    virtual void tell(const QString &sentence) = 0;
};
