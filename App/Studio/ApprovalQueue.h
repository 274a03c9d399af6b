#pragma once

#include "WexaCore/Support/CancelFlag.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The requests of one kind that wait for the user's answer, first come, first served: the first
// is shown, the others wait behind it in the order they came. An asker whose caller is cancelled
// is taken out (and when it was shown, the next one is shown) and resumes with false; an answer
// given after that reaches no one. Main thread only; `Request` has an `id`.
template <typename Request> class ApprovalQueue
{
public:
    // The shown request's owner is told through `shownChanged` each time another request (or
    // none) is shown; `context` guards the withdrawals that arrive from a cancel.
    ApprovalQueue(QObject *context, std::function<void()> shownChanged)
        : m_context(context)
        , m_shownChanged(std::move(shownChanged))
    { }

    std::optional<Request> shown() const
    {
        if (m_waiting.empty())
            return std::nullopt;
        return m_waiting.front().request;
    }

    // Puts the request in line and suspends until it is answered, or false once `cancel` is
    // set. A request that is never answered and never withdrawn keeps its asker suspended.
    QCoro::Task<bool> ask(Request request, std::shared_ptr<CancelFlag> cancel)
    {
        if (cancel->isCancelled())
            co_return false;
        auto answer = std::make_shared<Answer>();
        const QUuid id = request.id;
        QPointer<QObject> guard(m_context);
        // The flag may be set on any thread, and inside whatever cancels: the withdrawal waits
        // for the main thread's event loop, so the asker never resumes inside a cancel.
        CancelFlag::Subscription subscription = CancelFlag::onCancel(cancel, [guard, this, id] {
            QMetaObject::invokeMethod(
                guard.data(),
                [guard, this, id] {
                    if (guard)
                        withdraw(id);
                },
                Qt::QueuedConnection);
        });
        m_waiting.push_back(Waiting {std::move(request), answer, std::move(subscription)});
        if (m_waiting.size() == 1)
            m_shownChanged();
        // Awaited by name: GCC 12 can destroy a temporary inside a co_await expression twice.
        AnswerAwaiter awaiting {answer};
        const bool yes = co_await awaiting;
        co_return yes;
    }

    // Takes the shown request out of line and shows the next; the returned resume gives its
    // asker the answer. Nothing when no request is shown.
    struct Taken
    {
        Request request;
        std::function<void(bool)> resume;
    };
    std::optional<Taken> take()
    {
        if (m_waiting.empty())
            return std::nullopt;
        Waiting first = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_shownChanged();
        std::shared_ptr<Answer> answer = first.answer;
        return Taken {std::move(first.request), [answer](bool yes) { answer->deliver(yes); }};
    }

private:
    // The answer an asker is resumed with, delivered once.
    struct Answer
    {
        std::optional<bool> value;
        std::coroutine_handle<> waiting;

        void deliver(bool yes)
        {
            if (value)
                return;
            value = yes;
            if (waiting)
                std::exchange(waiting, {}).resume();
        }
    };

    struct AnswerAwaiter
    {
        std::shared_ptr<Answer> answer;

        bool await_ready() const noexcept { return answer->value.has_value(); }
        void await_suspend(std::coroutine_handle<> awaiting) { answer->waiting = awaiting; }
        bool await_resume() const { return *answer->value; }
    };

    struct Waiting
    {
        Request request;
        std::shared_ptr<Answer> answer;
        CancelFlag::Subscription subscription;
    };

    void withdraw(const QUuid &id)
    {
        for (auto at = m_waiting.begin(); at != m_waiting.end(); ++at) {
            if (at->request.id != id)
                continue;
            const bool wasShown = at == m_waiting.begin();
            const std::shared_ptr<Answer> answer = at->answer;
            m_waiting.erase(at);
            if (wasShown)
                m_shownChanged();
            answer->deliver(false);
            return;
        }
    }

    QObject *m_context;
    std::function<void()> m_shownChanged;
    std::deque<Waiting> m_waiting;
};
