/*
 * Tests the view of a running turn at two levels. The functions that choose the status line and
 * format the clock are compared with tables of values. A view is then fed through setSteps,
 * setPhase and setExpanded and read back through its visible labels and step rows. Closed, it sums
 * the turn up in one status line; open, it has one row per call, plus a waiting line when no call
 * is running. A click on the head is reported through toggled and leaves the view as it was.
 */
#include "Chat/ChatCallViews.h"
#include "WidgetTest.h"

#include "App/Chat/CallIcon.h"
#include "App/Chat/CallStep.h"
#include "App/Chat/RowButton.h"
#include "App/Chat/Working.h"
#include "App/Theme/ThemedLabel.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using ChatCallViews::answered;
using ChatCallViews::running;

namespace {

// The shared calls are all running and const. A test that needs a finished one derives it with
// answered, so no test changes what another sees.
const AgentToolCall readGear = running(
    QStringLiteral("a"), QStringLiteral("read_file"), QStringLiteral(R"({"path":"gear.scad"})"));
const AgentToolCall build
    = running(QStringLiteral("b"), QStringLiteral("build"), QStringLiteral("{}"));
const AgentToolCall setTeeth = running(QStringLiteral("c"), QStringLiteral("set_parameter"),
    QStringLiteral(R"({"name":"teeth","value":24})"));

// The labels the view shows, by text, in the visible state they have now.
QStringList shownTexts(const QWidget &view)
{
    QStringList texts;
    for (const ThemedLabel *label : view.findChildren<ThemedLabel *>()) {
        // Visibility is judged relative to the view, so this also works on a view that has not
        // been shown, as in status.
        if (label->isVisibleTo(&view))
            texts.append(label->text());
    }
    return texts;
}

} // namespace

using Steps = QList<AgentToolCall>;
using Phase = std::optional<QString>;

// The step list of a running turn: its one-line status, its clock and the open list of calls.
class WorkingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order of choice is the newest running step, then the phase, then the waiting text. Steps
    // are listed oldest first. With readGear and setTeeth running and build answered last, build
    // is passed over and setTeeth gives the line.
    void status_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<QString>("expected");
        const QString waiting = QStringLiteral("Waiting for the model…");
        const QString thinking = QStringLiteral("Thinking…");
        QTest::newRow("no steps, no phase") << Steps {} << Phase {} << waiting;
        QTest::newRow("phase only") << Steps {} << Phase {thinking} << thinking;
        QTest::newRow("running step beats the phase")
            << Steps {readGear} << Phase {thinking} << readGear.summary();
        QTest::newRow("two running: the newer")
            << Steps {readGear, setTeeth} << Phase {} << setTeeth.summary();
        QTest::newRow("newest running behind a finished one")
            << Steps {readGear, setTeeth, answered(build, QStringLiteral("Built."))} << Phase {}
            << setTeeth.summary();
        QTest::newRow("all finished, with a phase")
            << Steps {answered(readGear, QStringLiteral("module gear() {}")),
                   answered(setTeeth, QStringLiteral("Set."))}
            << Phase {thinking} << thinking;
        // The true marks a failed answer. A failed step is finished like any other, so with no
        // phase the line falls back to waiting.
        QTest::newRow("all finished, no phase")
            << Steps {answered(readGear, QStringLiteral("x"), true)} << Phase {} << waiting;
    }

    void status()
    {
        QFETCH(Steps, steps);
        QFETCH(Phase, phase);
        QFETCH(QString, expected);
        QCOMPARE(Working::status(steps, phase), expected);

        // The collapsed head shows the same line.
        Working view;
        view.setSteps(steps);
        view.setPhase(phase);
        // The head has other labels as well, such as the clock, so the line is looked for among
        // them.
        QVERIFY(shownTexts(view).contains(expected));
    }

    // Minutes are not padded and do not roll over into hours, while seconds take two digits: 61 *
    // 60 + 9 = 3669 seconds gives 61:09, not 1:01:09.
    void elapsedText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("start") << qint64(0) << QStringLiteral("0:00");
        QTest::newRow("seconds") << qint64(7) << QStringLiteral("0:07");
        QTest::newRow("one minute") << qint64(60) << QStringLiteral("1:00");
        QTest::newRow("sixty-five") << qint64(65) << QStringLiteral("1:05");
        QTest::newRow("minutes") << qint64(12 * 60 + 40) << QStringLiteral("12:40");
        QTest::newRow("past an hour") << qint64(61 * 60 + 9) << QStringLiteral("61:09");
    }

    void elapsedText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(Working::elapsedText(seconds), expected);
    }

    void clockStartsAtZeroAndAdvances()
    {
        QElapsedTimer since;
        // Started before the view is made, so this timer cannot be behind the view's clock and
        // serves as its upper limit below.
        since.start();
        Working view;
        view.show();
        // The view holds several labels of this type, so the clock is found by its object name.
        auto *elapsed = view.findChild<ThemedLabel *>(QStringLiteral("elapsed"));
        QVERIFY(elapsed);
        QCOMPARE(elapsed->text(), QStringLiteral("0:00"));
        // It moves on with the clock: on a loaded machine a tick may come late, so the first
        // change may skip a second, but it never runs ahead of the time that passed.
        QTRY_VERIFY_WITH_TIMEOUT(elapsed->text() != QStringLiteral("0:00"), 10000);
        const QStringList shown = elapsed->text().split(QLatin1Char(':'));
        QCOMPARE(shown.size(), 2);
        // Turns the text back into seconds, so that 1:05 would read as 65.
        const qint64 seconds = shown.at(0).toLongLong() * 60 + shown.at(1).toLongLong();
        // The division drops the part second, as a clock of whole seconds does, so a reading equal
        // to the limit is allowed.
        QVERIFY2(seconds >= 1 && seconds <= since.elapsed() / 1000, qPrintable(elapsed->text()));
        // A second view made now has its own clock.
        Working next;
        QCOMPARE(next.findChild<ThemedLabel *>(QStringLiteral("elapsed"))->text(),
            QStringLiteral("0:00"));
    }

    // The waiting line belongs to the open list when no step is running. That covers an empty list
    // and one where every step has its answer, failed or not; a single running step removes it.
    void openList_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<bool>("waitingLine");
        QTest::newRow("no calls: only the line") << Steps {} << true;
        QTest::newRow("a step runs: no line") << Steps {readGear} << false;
        QTest::newRow("one of two runs: no line")
            << Steps {answered(readGear, QStringLiteral("x")), setTeeth} << false;
        QTest::newRow("every step answered: the line")
            << Steps {answered(readGear, QStringLiteral("x")),
                   answered(setTeeth, QStringLiteral("y"), true)}
            << true;
    }

    void openList()
    {
        QFETCH(Steps, steps);
        QFETCH(bool, waitingLine);
        Working view;
        view.setSteps(steps);
        // The phase is set so that its absence from the open list can be checked at the end.
        view.setPhase(QStringLiteral("Thinking…"));
        view.show();
        // Looks the rows up afresh at each call, as the set of visible rows differs before and
        // after the view opens.
        const auto rows = [&view] {
            QList<CallStep *> shown;
            for (CallStep *row : view.findChildren<CallStep *>()) {
                if (row->isVisibleTo(&view))
                    shown.append(row);
            }
            return shown;
        };
        // Closed, the view shows no step rows, whether or not they have been created.
        QVERIFY(rows().isEmpty());

        view.setExpanded(true);
        const QList<CallStep *> shown = rows();
        // Must come before the loop: a mismatch ends the test here, so indexing shown by the
        // steps' positions stays in range.
        QCOMPARE(shown.size(), steps.size());
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Rows are compared by position, so the view has to keep them in the order of the
            // steps.
            QCOMPARE(shown[i]->text(), steps[i].summary());
            QCOMPARE(shown[i]->icon()->state(), CallIcon::stateOf(steps[i]));
        }
        const QStringList texts = shownTexts(view);
        QCOMPARE(texts.contains(QStringLiteral("Waiting for the model…")), waitingLine);
        // The open list names no phase and the head drops its status line.
        QVERIFY(!texts.contains(QStringLiteral("Thinking…")));
    }

    void answerArrivingEndsTheWait()
    {
        Working view;
        // Opened before it has any steps, the reverse of openList, so this covers updates to a
        // list that is already open.
        view.setExpanded(true);
        view.setSteps({readGear});
        view.show();
        QVERIFY(!shownTexts(view).contains(QStringLiteral("Waiting for the model…")));
        // setSteps takes the whole list again, not a change to it: the same call comes back with
        // its answer in place of the running one.
        view.setSteps({answered(readGear, QStringLiteral("module gear() {}"))});
        QTRY_VERIFY(shownTexts(view).contains(QStringLiteral("Waiting for the model…")));
        // findChild returns a single row, so an outdated running row left in its place would show
        // up as the wrong state.
        QCOMPARE(view.findChild<CallStep *>()->icon()->state(), CallIcon::State::done);
    }

    void headToggles()
    {
        Working view;
        view.show();
        auto *head = view.findChild<RowButton *>();
        QVERIFY(head);
        QCOMPARE(head->toolTip(), QStringLiteral("Show what it is doing"));
        QSignalSpy toggled(&view, &Working::toggled);
        // A click on the words in the row presses the row.
        auto *title = view.findChild<ThemedLabel *>();
        // The label's geometry is in its parent's coordinates, so this point fits the head as long
        // as the title is placed directly in it.
        QTest::mouseClick(head, Qt::LeftButton, {}, title->geometry().center());
        QCOMPARE(toggled.size(), 1);
        // The flag is the pane's: the view opens only when told.
        QVERIFY(!view.isExpanded());
        view.setExpanded(true);
        // The tooltip names what the next click asks for, so it changes with the open state.
        QCOMPARE(head->toolTip(), QStringLiteral("Hide the steps"));
    }

    void failedStepInDangerColours()
    {
        Working view;
        view.setExpanded(true);
        view.setSteps({answered(build, QStringLiteral("Cannot build. Syntax error."), true)});
        auto *row = view.findChild<CallStep *>();
        QVERIFY(row);
        QCOMPARE(row->icon()->state(), CallIcon::State::failed);
        // Compares addresses, so the summary must use the danger entry of the theme itself, not
        // just a colour that looks the same.
        QCOMPARE(&row->summary()->colour(), &Theme::Colors::dangerText);
    }
};

// As the class is declared in this source file, the moc output has to be included after it.
TOLVAN_WIDGET_TEST_MAIN(WorkingTest)
#include "tst_working.moc"
