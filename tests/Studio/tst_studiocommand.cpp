// The agent's shell commands waiting for the user: one request shown at a time, the answer
// handed to the waiting request once the request is closed, and the next request shown soon
// after.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <memory>

using StudioTest::Home;

namespace {

using Answer = std::shared_ptr<std::optional<bool>>;

// Asks as the agent does and notes the answer when it comes.
QCoro::Task<> ask(CommandApproval &approval, QString command, QString folder, Answer answer)
{
    auto asking = approval.askToRun(std::move(command), std::move(folder));
    const bool run = co_await std::move(asking);
    *answer = run;
}

// Starts a request and returns at once. A QCoro task runs as soon as it is called and goes on
// after its handle is dropped, so the task is not kept here. The coroutine holds its own copies of
// the texts and of the shared pointer; only the approval is a reference and has to outlive the
// wait.
Answer asked(CommandApproval &approval, const QString &command, const QString &folder)
{
    // An empty optional means no answer yet, which keeps waiting apart from an answer of false.
    Answer answer = std::make_shared<std::optional<bool>>();
    ask(approval, command, folder, answer);
    return answer;
}

} // namespace

// Each test gets a new window model from init() and loses it in cleanup(), while the home stays
// the same for the whole run.
class TestStudioCommand : public QObject
{
    Q_OBJECT

    Home m_home;
    // Declared after the home, so it is also destroyed before it.
    std::unique_ptr<Studio> m_studio;

    CommandApproval &approval() { return m_studio->commandApproval(); }

private Q_SLOTS:
    void init()
    {
        m_home.skipSamples();
        m_studio = m_home.start();
    }
    void cleanup() { m_studio.reset(); }

    void theAnswerReachesTheWaitingRequest_data()
    {
        QTest::addColumn<bool>("run");
        QTest::newRow("run") << true;
        QTest::newRow("do not run") << false;
    }

    void theAnswerReachesTheWaitingRequest()
    {
        QFETCH(bool, run);
        const QString folder = m_home.path(QStringLiteral("Documents/Tolvan/Box"));
        QSignalSpy shown(&approval(), &CommandApproval::pendingCommandChanged);
        const Answer answer = asked(approval(), QStringLiteral("ls -l"), folder);
        QCOMPARE(shown.size(), 1);
        const std::optional<CommandRequest> request = approval().pendingCommand();
        QVERIFY(request);
        QVERIFY(!request->id.isNull());
        QCOMPARE(request->command, QStringLiteral("ls -l"));
        QCOMPARE(request->folder, folder);
        QCOMPARE(*answer, std::nullopt);

        // The sheet closes before the agent goes on.
        std::optional<bool> answeredWhenClosed;
        // The slot runs inside answerCommand(), when the pending command changes. Had no signal
        // come, the optional would still be empty, so comparing it with false shows both that the
        // sheet closed and that the answer was not there yet.
        connect(&approval(), &CommandApproval::pendingCommandChanged, this,
            [&] { answeredWhenClosed = answer->has_value(); });
        approval().answerCommand(run);
        QCOMPARE(approval().pendingCommand(), std::nullopt);
        QCOMPARE(answeredWhenClosed, std::optional(false));
        QCOMPARE(*answer, std::optional(run));

        // A second answer finds nothing waiting.
        approval().answerCommand(!run);
        QCOMPARE(*answer, std::optional(run));
        // One change when the request was shown and one when it was closed; the late answer adds
        // none.
        QCOMPARE(shown.size(), 2);
    }

    void answeringWithoutARequestChangesNothing()
    {
        QSignalSpy shown(&approval(), &CommandApproval::pendingCommandChanged);
        approval().answerCommand(true);
        QCOMPARE(approval().pendingCommand(), std::nullopt);
        QCOMPARE(shown.size(), 0);
    }

    void aSecondRequestWaitsForTheFirstAnswer()
    {
        const QString folder = m_home.path();
        const Answer first = asked(approval(), QStringLiteral("make"), folder);
        const Answer second = asked(approval(), QStringLiteral("make test"), folder);
        const QUuid firstId = approval().pendingCommand()->id;
        // Three steps are more than a request needs once nothing is shown, so the second would be
        // up by now if it did not wait for the first.
        QTest::qWait(3 * CommandApproval::waitStepMs);
        QCOMPARE(approval().pendingCommand()->command, QStringLiteral("make"));
        QCOMPARE(*second, std::nullopt);

        QElapsedTimer clock;
        clock.start();
        approval().answerCommand(true);
        // No events run between answerCommand() and this check: the first request has its answer
        // before the call returns.
        QCOMPARE(*first, std::optional(true));
        QVERIFY(QTest::qWaitFor([&] { return approval().pendingCommand().has_value(); }));
        // Within one step of the answer, with room for a busy machine.
        QVERIFY2(clock.elapsed() < 3 * CommandApproval::waitStepMs,
            qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(approval().pendingCommand()->command, QStringLiteral("make test"));
        QVERIFY(approval().pendingCommand()->id != firstId);
        approval().answerCommand(false);
        QCOMPARE(*second, std::optional(false));
        QCOMPARE(*first, std::optional(true));
    }
};

TOLVAN_TEST_MAIN(TestStudioCommand)
#include "tst_studiocommand.moc"
