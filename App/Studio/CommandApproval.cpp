/*
 * Lets a coroutine put a yes-or-no question to the user and sleep until the answer comes.
 * askToRun() waits its turn, publishes the request and suspends on a shared Answer;
 * answerCommand() closes the request and resumes the coroutine through m_answer.
 */
#include "App/Studio/CommandApproval.h"

#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <coroutine>
#include <memory>

namespace {

// The answer a waiting request is resumed with, delivered once.
struct Answer
{
    std::optional<bool> value;
    std::coroutine_handle<> waiting;

    void deliver(bool run)
    {
        value = run;
        // The handle is cleared before resuming, since resuming the same suspension twice is
        // undefined.
        if (waiting)
            std::exchange(waiting, {}).resume();
    }
};

struct AnswerAwaiter
{
    std::shared_ptr<Answer> answer;

    // An answer given while pendingCommandChanged is still being emitted is already stored here,
    // so the coroutine does not suspend.
    bool await_ready() const noexcept { return answer->value.has_value(); }
    void await_suspend(std::coroutine_handle<> awaiting) { answer->waiting = awaiting; }
    bool await_resume() const { return *answer->value; }
};

} // namespace

CommandApproval::CommandApproval(QObject *parent)
    : QObject(parent)
{ }

QCoro::Task<bool> CommandApproval::askToRun(QString command, QString folder)
{
    QPointer<CommandApproval> self(this);
    while (m_pending) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(waitStepMs));
        co_await std::move(pause);
        if (!self)
            co_return false;
    }
    auto answer = std::make_shared<Answer>();
    m_answer = [answer](bool run) { answer->deliver(run); };
    m_pending = CommandRequest {QUuid::createUuid(), command, folder};
    Q_EMIT pendingCommandChanged();
    // Awaited by name: GCC 12 can destroy a temporary inside a co_await expression twice.
    AnswerAwaiter waiting {answer};
    const bool run = co_await waiting;
    co_return run;
}

void CommandApproval::answerCommand(bool run)
{
    // Taken out first: the resumed coroutine may lead to a new request, whose callback must not be
    // overwritten.
    const std::function<void(bool)> answer = std::exchange(m_answer, nullptr);
    if (m_pending) {
        m_pending.reset();
        Q_EMIT pendingCommandChanged();
    }
    if (answer)
        answer(run);
}
