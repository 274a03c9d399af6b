#pragma once

#include "WexaCore/Support/CancelFlag.h"

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <memory>

// The one place of one kind of task (the build, the preview tick, the parse check, a batch …).
// Starting a task cancels the one before it and raises the generation; a result is applied only
// while its ticket is still current, so a late result of a replaced task is dropped.
//
// A task's coroutine holds a Frame for as long as it runs, so a waiter learns when the task has
// really ended, also a cancelled or replaced one whose result is dropped: ended() follows what
// the task applied.
//
// Used on one thread (the window model's); the cancel flags it hands out may be read anywhere.
class TaskSlot : public QObject
{
    Q_OBJECT

public:
    // What a started task carries: its generation, its cancel flag and the slot it came from.
    struct Ticket
    {
        quint64 generation = 0;
        std::shared_ptr<CancelFlag> cancel;
        QPointer<TaskSlot> slot;

        bool isCancelled() const { return cancel && cancel->isCancelled(); }
        // Throws TaskCancelled when the task was cancelled.
        void throwIfCancelled() const
        {
            if (cancel)
                cancel->throwIfCancelled();
        }
    };

    // Declared first in a task's coroutine, so it goes last: when the frame lets go of it,
    // whichever way the task leaves (result, error, cancel), the slot sends ended() for the
    // ticket's generation. A slot that is gone hears nothing.
    class Frame
    {
    public:
        explicit Frame(const Ticket &ticket);
        Frame(const Frame &) = delete;
        Frame &operator=(const Frame &) = delete;
        ~Frame();

    private:
        QPointer<TaskSlot> m_slot;
        quint64 m_generation = 0;
    };

    TaskSlot() = default;
    // Cancels a running task, so nothing it still does is applied.
    ~TaskSlot() override;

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
    // Frames of this slot's tasks that have not let go yet: a cancelled or replaced task still
    // counts until its coroutine has left.
    int liveFrames() const { return m_frames; }

Q_SIGNALS:
    // The frame of the task of that generation has let go, after what the task applied.
    void ended(quint64 generation);

private:
    quint64 m_generation = 0;
    int m_frames = 0;
    std::shared_ptr<CancelFlag> m_cancel;
    bool m_running = false;
};
