// The agent's requests waiting for the user: commands and rewrites of a read-only script, one
// of each kind shown at a time, the others waiting in the order they came; the answer handed to
// the asker once the sheet has closed; a request whose caller has gone withdrawn.

#include "StudioFixture.h"
#include "TolvanTest.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <thread>

using StudioTest::Home;

Q_DECLARE_METATYPE(ToolCaller::Kind)

namespace {

using Answer = std::shared_ptr<std::optional<bool>>;

QCoro::Task<> runAsk(Approvals &approvals, QString command, ToolCaller caller, Answer answer)
{
    auto asking = approvals.askToRun(std::move(command), QStringLiteral("/tmp"), std::move(caller));
    const bool run = co_await std::move(asking);
    *answer = run;
}

// Asks to run the command as the host does and notes the answer when it comes.
Answer askedToRun(Approvals &approvals, const QString &command, const ToolCaller &caller = {})
{
    Answer answer = std::make_shared<std::optional<bool>>();
    runAsk(approvals, command, caller, answer);
    return answer;
}

// The editing switch of the open script at the moment the asker resumed.
struct WriteAnswer
{
    std::optional<bool> allowed;
    bool editableOnResume = false;
};

QCoro::Task<> editAsk(
    Studio &studio, QString script, ToolCaller caller, std::shared_ptr<WriteAnswer> answer)
{
    auto asking = studio.approvals().askToEdit(std::move(script), 3, std::move(caller));
    const bool allowed = co_await std::move(asking);
    answer->allowed = allowed;
    answer->editableOnResume = studio.scriptModel().editingAllowed();
}

std::shared_ptr<WriteAnswer> askedToEdit(
    Studio &studio, const QString &script, const ToolCaller &caller = {})
{
    auto answer = std::make_shared<WriteAnswer>();
    editAsk(studio, script, caller, answer);
    return answer;
}

std::optional<QString> shownCommand(const Approvals &approvals)
{
    const std::optional<CommandRequest> shown = approvals.pendingCommand();
    return shown ? std::optional(shown->command) : std::nullopt;
}

} // namespace

class TestStudioApprovals : public QObject
{
    Q_OBJECT

    std::unique_ptr<Home> m_home;
    std::unique_ptr<Studio> m_studio;

    Approvals &approvals() { return m_studio->approvals(); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<Home>();
        m_home->skipSamples();
        m_studio = m_home->start();
    }
    void cleanup()
    {
        m_studio.reset();
        m_home.reset();
    }

    void aCommandWaitsForItsAnswer_data()
    {
        QTest::addColumn<bool>("run");
        QTest::addColumn<ToolCaller::Kind>("kind");
        QTest::newRow("Run, for the chat") << true << ToolCaller::Kind::chat;
        QTest::newRow("Don't run, for the chat") << false << ToolCaller::Kind::chat;
        QTest::newRow("Run, for a client") << true << ToolCaller::Kind::mcpClient;
        QTest::newRow("Don't run, for a client") << false << ToolCaller::Kind::mcpClient;
    }
    void aCommandWaitsForItsAnswer()
    {
        QFETCH(bool, run);
        QFETCH(ToolCaller::Kind, kind);
        QSignalSpy shown(&approvals(), &Approvals::pendingCommandChanged);
        const Answer answer = askedToRun(approvals(), QStringLiteral("ls -l"), ToolCaller {kind});
        QCOMPARE(shown.size(), 1);
        const std::optional<CommandRequest> request = approvals().pendingCommand();
        QVERIFY(request);
        QVERIFY(!request->id.isNull());
        QCOMPARE(request->command, QStringLiteral("ls -l"));
        QCOMPARE(request->folder, QStringLiteral("/tmp"));
        QCOMPARE(request->asker, kind);
        // Nothing but a button answers it, also once what was queued has been handled.
        QCoreApplication::processEvents();
        QCOMPARE(*answer, std::nullopt);
        QVERIFY(approvals().pendingCommand());

        // The sheet closes before the asker goes on.
        std::optional<bool> answeredWhenClosed;
        connect(&approvals(), &Approvals::pendingCommandChanged, this,
            [&] { answeredWhenClosed = answer->has_value(); });
        approvals().answerCommand(run);
        QCOMPARE(approvals().pendingCommand(), std::nullopt);
        QCOMPARE(answeredWhenClosed, std::optional(false));
        QCOMPARE(*answer, std::optional(run));

        // A second answer finds nothing shown.
        approvals().answerCommand(!run);
        QCOMPARE(*answer, std::optional(run));
        QCOMPARE(shown.size(), 2);
    }

    void answeringWithoutARequestChangesNothing()
    {
        QSignalSpy commands(&approvals(), &Approvals::pendingCommandChanged);
        QSignalSpy writes(&approvals(), &Approvals::pendingWriteChanged);
        approvals().answerCommand(true);
        approvals().answerWrite(true);
        QCOMPARE(approvals().pendingCommand(), std::nullopt);
        QCOMPARE(approvals().pendingWrite(), std::nullopt);
        QCOMPARE(commands.size(), 0);
        QCOMPARE(writes.size(), 0);
    }

    // Requests are shown in the order they came, the next one as soon as the shown one is
    // answered, whoever asked.
    void firstComeFirstServed()
    {
        const Answer first = askedToRun(approvals(), QStringLiteral("one"));
        const Answer second
            = askedToRun(approvals(), QStringLiteral("two"), {ToolCaller::Kind::mcpClient});
        const Answer third = askedToRun(approvals(), QStringLiteral("three"));
        QCOMPARE(shownCommand(approvals()), std::optional(QStringLiteral("one")));
        approvals().answerCommand(true);
        QCOMPARE(*first, std::optional(true));
        QCOMPARE(shownCommand(approvals()), std::optional(QStringLiteral("two")));
        QCOMPARE(approvals().pendingCommand()->asker, ToolCaller::Kind::mcpClient);
        QCOMPARE(*second, std::nullopt);
        approvals().answerCommand(false);
        QCOMPARE(*second, std::optional(false));
        QCOMPARE(shownCommand(approvals()), std::optional(QStringLiteral("three")));
        approvals().answerCommand(true);
        QCOMPARE(*third, std::optional(true));
        QCOMPARE(approvals().pendingCommand(), std::nullopt);
    }

    // A request whose caller is cancelled leaves the line, shown or waiting, and its asker
    // resumes with no; the answer the user gives afterwards is the next request's.
    void aCancelledCallerIsWithdrawn_data()
    {
        QTest::addColumn<int>("cancelled");
        QTest::addColumn<bool>("otherThread");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("the shown one") << 0 << false << QStringList {"two", "three"};
        QTest::newRow("a waiting one") << 1 << false << QStringList {"one", "three"};
        QTest::newRow("the last one") << 2 << false << QStringList {"one", "two"};
        QTest::newRow("the shown one, from another thread")
            << 0 << true << QStringList {"two", "three"};
    }
    void aCancelledCallerIsWithdrawn()
    {
        QFETCH(int, cancelled);
        QFETCH(bool, otherThread);
        QFETCH(QStringList, left);
        const QStringList commands {"one", "two", "three"};
        QList<ToolCaller> callers;
        QList<Answer> answers;
        for (const QString &command : commands) {
            callers.append(ToolCaller {});
            answers.append(askedToRun(approvals(), command, callers.last()));
        }
        QSignalSpy shown(&approvals(), &Approvals::pendingCommandChanged);
        if (otherThread)
            std::thread([flag = callers[cancelled].cancel] { flag->cancel(); }).join();
        else
            callers[cancelled].cancel->cancel();
        QTRY_COMPARE(*answers[cancelled], std::optional(false));
        QCOMPARE(shown.size(), cancelled == 0 ? 1 : 0);
        for (const QString &command : left) {
            QCOMPARE(shownCommand(approvals()), std::optional(command));
            approvals().answerCommand(true);
            QCOMPARE(*answers[commands.indexOf(command)], std::optional(true));
        }
        QCOMPARE(approvals().pendingCommand(), std::nullopt);
        QCOMPARE(*answers[cancelled], std::optional(false));
    }

    // The sheet of a withdrawn request closes, and a late button reaches no one.
    void aLateAnswerRunsNothing()
    {
        ToolCaller caller;
        const Answer answer = askedToRun(approvals(), QStringLiteral("rm -rf build"), caller);
        QVERIFY(approvals().pendingCommand());
        caller.cancel->cancel();
        QTRY_COMPARE(approvals().pendingCommand(), std::nullopt);
        approvals().answerCommand(true);
        QCOMPARE(*answer, std::optional(false));
    }

    void aCallerCancelledAlreadyIsNeverShown()
    {
        ToolCaller caller;
        caller.cancel->cancel();
        QSignalSpy shown(&approvals(), &Approvals::pendingCommandChanged);
        const Answer answer = askedToRun(approvals(), QStringLiteral("make"), caller);
        QCOMPARE(*answer, std::optional(false));
        const auto write = askedToEdit(*m_studio, m_home->path(QStringLiteral("a.scad")), caller);
        QCOMPARE(write->allowed, std::optional(false));
        QCOMPARE(shown.size(), 0);
        QCOMPARE(approvals().pendingWrite(), std::nullopt);
    }

    void aCommandAndAWriteWaitTogether()
    {
        const QString script = m_home->project(QStringLiteral("Box"), StudioTest::boxScript());
        const Answer command = askedToRun(approvals(), QStringLiteral("make"));
        const auto write = askedToEdit(*m_studio, script, {ToolCaller::Kind::mcpClient});
        QVERIFY(approvals().pendingCommand());
        const std::optional<WriteRequest> request = approvals().pendingWrite();
        QVERIFY(request);
        QCOMPARE(request->script, script);
        QCOMPARE(request->changed, 3);
        QCOMPARE(request->asker, ToolCaller::Kind::mcpClient);
        approvals().answerWrite(false);
        QCOMPARE(write->allowed, std::optional(false));
        QCOMPARE(approvals().pendingWrite(), std::nullopt);
        QVERIFY(approvals().pendingCommand());
        QCOMPARE(*command, std::nullopt);
        approvals().answerCommand(true);
        QCOMPARE(*command, std::optional(true));
    }

    // Allow turns the switch of the script asked about on before the asker resumes, so the write
    // that follows finds it writable: on the stage while it is open, in its values file once the
    // user left it. Keep leaves the switches alone, and the script open meanwhile keeps its own.
    void allowTurnsTheSwitchOn_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QString>("openAtAnswer");
        QTest::addColumn<bool>("boxEditable");
        QTest::newRow("Allow for the open script") << true << "Box" << true;
        QTest::newRow("Keep it read only") << false << "Box" << false;
        QTest::newRow("Allow once the script is closed") << true << "" << true;
        QTest::newRow("Allow once another script is open") << true << "Lid" << true;
    }
    void allowTurnsTheSwitchOn()
    {
        QFETCH(bool, allow);
        QFETCH(QString, openAtAnswer);
        QFETCH(bool, boxEditable);
        const QString box = m_home->project(QStringLiteral("Box"), StudioTest::boxScript());
        const QString lid = m_home->project(QStringLiteral("Lid"), StudioTest::boxScript(30));
        QVERIFY(StudioTest::opened(*m_studio, box));
        QVERIFY(!m_studio->scriptModel().editingAllowed());
        const auto answer = askedToEdit(*m_studio, box);
        if (openAtAnswer.isEmpty())
            m_studio->closeScript();
        else if (openAtAnswer == QLatin1String("Lid"))
            QVERIFY(StudioTest::opened(*m_studio, lid));
        approvals().answerWrite(allow);
        QCOMPARE(answer->allowed, std::optional(allow));
        QCOMPARE(answer->editableOnResume, openAtAnswer == QLatin1String("Box") && allow);
        QCOMPARE(m_studio->scriptModel().editingAllowed(),
            openAtAnswer == QLatin1String("Box") && allow);
        if (openAtAnswer == QLatin1String("Lid"))
            QVERIFY(!ScriptSettings::read(lid).settings.editable);
        // The switch is the script's: reopening the box shows what was stored for it.
        QVERIFY(StudioTest::opened(*m_studio, box));
        QCOMPARE(m_studio->scriptModel().editingAllowed(), boxEditable);
    }
};

TOLVAN_TEST_MAIN(TestStudioApprovals)
#include "tst_studioapprovals.moc"
