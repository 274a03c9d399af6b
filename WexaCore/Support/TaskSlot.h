#pragma once

#include "WexaCore/Support/CancelFlag.h"

#include <QtGlobal>

#include <memory>

// The one place of one kind of task (the build, the preview tick, the parse check, a batch …).
// Starting a task cancels the one before it and raises the generation; a result is applied only
// while its ticket is still current, so a late result of a replaced task is dropped.
//
// Used on one thread (the window model's); the cancel flags it hands out may be read anywhere.
class TaskSlot
{
public:
    // What a started task carries: its generation and its cancel flag.
    struct Ticket
    {
        quint64 generation = 0;
        std::shared_ptr<CancelFlag> cancel;

        bool isCancelled() const { return cancel && cancel->isCancelled(); }
        // Throws TaskCancelled when the task was cancelled.
        void throwIfCancelled() const
        {
            if (cancel)
                cancel->throwIfCancelled();
        }
    };

    TaskSlot() = default;
    TaskSlot(const TaskSlot &) = delete;
    TaskSlot &operator=(const TaskSlot &) = delete;
    // Cancels a running task, so nothing it still does is applied.
    ~TaskSlot();

    // Cancels the running task, if any, and hands out the ticket of a new one.
    Ticket begin();
    // Cancels the running task and raises the generation; the slot is then idle.
    void cancel();
    // Marks the task of this ticket as ended; does nothing for a replaced ticket.
    void finish(const Ticket &ticket);

    // The ticket is the last one handed out and has not been cancelled.
    bool isCurrent(const Ticket &ticket) const;
    // A task was begun and has neither finished nor been cancelled.
    bool isRunning() const { return m_running; }
    quint64 generation() const { return m_generation; }

private:
    quint64 m_generation = 0;
    std::shared_ptr<CancelFlag> m_cancel;
    bool m_running = false;
};
