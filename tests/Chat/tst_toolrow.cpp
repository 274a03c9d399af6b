/*
 * Drives one transcript row the way its owner does and reads the outcome back from the row's child
 * widgets, found by type. A call made by running or answered goes in through setCall and the open
 * state through setExpanded. The two are independent, and the answer box shows when the row is
 * expanded and the call has an answer. A click does not open the row by itself; it comes back as
 * the toggled signal.
 */
#include "Chat/ChatCallViews.h"
#include "WidgetTest.h"

#include "App/Chat/CallIcon.h"
#include "App/Chat/CallStep.h"
#include "App/Chat/RowButton.h"
#include "App/Chat/ToolDetail.h"
#include "App/Chat/ToolRow.h"
#include "App/Theme/SelectableText.h"
#include "App/Theme/Spinner.h"
#include "App/Theme/SymbolLabel.h"
#include "App/Theme/ThemedLabel.h"

#include <QSignalSpy>

using ChatCallViews::answered;
using ChatCallViews::running;

namespace {

// Stays a running call throughout, since it is const and answered hands back a separate, finished
// call.
const AgentToolCall buildCall = running(
    QStringLiteral("call-1"), QStringLiteral("build"), QStringLiteral(R"({"path":"gear.scad"})"));

// A missing widget counts as not shown. isVisibleTo asks whether the widget would appear along
// with the row, so the row itself need not be on screen.
bool shown(const QWidget *widget, const QWidget &in)
{
    return widget && widget->isVisibleTo(&in);
}

SymbolLabel *chevron(const ToolRow &row)
{
    // The state icon holds symbol labels too, so the chevron is told apart by the start of its
    // symbol name. The result can be null: check it with shown before reading its rotation.
    for (SymbolLabel *symbol : row.findChildren<SymbolLabel *>()) {
        if (symbol->symbol().startsWith(QStringLiteral("chevron")))
            return symbol;
    }
    return nullptr;
}

// A press on the row, where its summary is, as a user clicks it.
void clickRow(ToolRow &row)
{
    auto *button = row.findChild<RowButton *>();
    const QWidget *summary = row.findChild<CallStep *>()->summary();
    // The event goes straight to the button, so the summary's centre is translated into the
    // button's coordinates. mapTo requires the button to be an ancestor of the summary.
    QTest::mouseClick(button, Qt::LeftButton, {}, summary->mapTo(button, summary->rect().center()));
}

} // namespace

// Lets the colour pointer travel through a test data column. The macro specialises a Qt template,
// so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(const Theme::Colour *)

// One tool call in the transcript: its state, its tooltip and chevron, and the box that opens
// with the exact call and its answer.
class ToolRowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Walks one row through its life in order: running, clicked, expanded while still running,
    // answered, then closed. Later steps rely on the state left by the earlier ones.
    void runningCallOpensNothingUntilItAnswers()
    {
        ToolRow row;
        row.setCall(buildCall);
        row.resize(320, row.sizeHint().height());
        row.show();
        auto *button = row.findChild<RowButton *>();
        QCOMPARE(button->toolTip(), QStringLiteral("Running"));
        QVERIFY(shown(row.findChild<Spinner *>(), row));
        QVERIFY(!shown(chevron(row), row));
        QCOMPARE(row.findChild<CallStep *>()->text(), buildCall.summary());

        QSignalSpy toggled(&row, &ToolRow::toggled);
        clickRow(row);
        QCOMPARE(toggled.size(), 1);
        // The pane records the open call and tells the row; nothing shows while it runs.
        row.setExpanded(true);
        // This pointer is used again after the answer arrives, so the box has to exist, hidden,
        // while the call runs, and setCall has to keep the same widget.
        auto *detail = row.findChild<ToolDetail *>();
        QVERIFY(!shown(detail, row));

        const AgentToolCall done = answered(buildCall, QStringLiteral("Built in 1.2 s."));
        // The row is already expanded here, so the answer alone must bring the box up, with no
        // second setExpanded.
        row.setCall(done);
        QVERIFY(shown(detail, row));
        QVERIFY(!shown(row.findChild<Spinner *>(), row));
        QCOMPARE(row.findChild<CallIcon *>()->state(), CallIcon::State::done);
        QVERIFY(shown(chevron(row), row));
        // The chevron is turned by 90 degrees when open and is back at 0 when closed.
        QCOMPARE(chevron(row)->rotation(), 90.0);
        QCOMPARE(button->toolTip(), QStringLiteral("Show the call and its answer"));
        QCOMPARE(detail->result()->text(), *done.result);
        QCOMPARE(detail->callLine()->text(), ToolDetail::callText(done));
        QVERIFY(WidgetTest::screenshot(row, QStringLiteral("toolrow-open")));

        row.setExpanded(false);
        QVERIFY(!shown(detail, row));
        QCOMPARE(chevron(row)->rotation(), 0.0);
    }

    void callLine()
    {
        // The call line is the tool's name, a space and the argument JSON exactly as it was
        // received, neither reformatted nor shortened.
        QCOMPARE(ToolDetail::callText(buildCall), QStringLiteral(R"(build {"path":"gear.scad"})"));
    }

    void stateColours_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("state");
        // Holds the address of a theme entry, not a colour value, so two entries that happen to
        // have the same shade still count as different.
        QTest::addColumn<const Theme::Colour *>("summaryColour");
        QTest::newRow("answered") << false << int(CallIcon::State::done)
                                  << &Theme::Colors::textMuted;
        QTest::newRow("failed") << true << int(CallIcon::State::failed)
                                << &Theme::Colors::dangerText;
    }

    void stateColours()
    {
        QFETCH(bool, failed);
        QFETCH(int, state);
        QFETCH(const Theme::Colour *, summaryColour);
        ToolRow row;
        row.setCall(answered(buildCall, QStringLiteral("Cannot build. Syntax error."), failed));
        row.setExpanded(true);
        row.show();
        auto *step = row.findChild<CallStep *>();
        QCOMPARE(int(step->icon()->state()), state);
        QCOMPARE(&step->summary()->colour(), summaryColour);
        // The icon's face is the one of its state.
        const QString face = failed ? QStringLiteral("exclamationmark.triangle.fill")
                                    : QStringLiteral("checkmark");
        bool faceShown = false;
        // The icon may hold several symbol labels. One that is visible and has the right face is
        // enough, and a hidden one with that face does not count.
        for (SymbolLabel *symbol : step->icon()->findChildren<SymbolLabel *>())
            faceShown |= symbol->isVisibleTo(&row) && symbol->symbol() == face;
        QVERIFY(faceShown);
    }

    void onlyTheAnswerCanBeSelected()
    {
        ToolRow row;
        row.setCall(answered(buildCall, QStringLiteral("Built in 1.2 s.")));
        row.setExpanded(true);
        row.resize(360, 200);
        row.show();
        auto *detail = row.findChild<ToolDetail *>();
        QVERIFY(detail->result()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(detail->callLine()->textInteractionFlags(), Qt::NoTextInteraction);

        // A drag across the answer selects it for copying.
        SelectableText *result = detail->result();
        // Half a text height below the top of the contents, which puts the drag inside the first
        // line of the answer.
        const int line = result->contentsRect().top() + result->fontMetrics().height() / 2;
        const QPoint from(1, line);
        const QPoint to(result->width() - 1, line);
        QTest::mousePress(result, Qt::LeftButton, {}, from);
        QTest::mouseMove(result, to);
        QTest::mouseRelease(result, Qt::LeftButton, {}, to);
        QVERIFY(result->hasSelectedText());
        // The drag may stop short of the last character, so any leading part of the answer is
        // accepted. An empty selection would pass here too, which is why hasSelectedText is
        // checked first.
        QVERIFY(QStringLiteral("Built in 1.2 s.").startsWith(result->selectedText()));
    }

    void longSummaryStaysOnOneLine()
    {
        const AgentToolCall call = answered(
            running(QStringLiteral("call-2"), QStringLiteral("set_parameter"),
                QStringLiteral(
                    R"({"name":"the_outer_diameter_of_the_gear_housing_lid","value":42})")),
            QStringLiteral("Set."));
        ToolRow row;
        row.setCall(call);
        row.resize(220, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const CallStep *step = row.findChild<CallStep *>();
        // The step keeps the full summary even while its label shows a cut one.
        QCOMPARE(step->text(), call.summary());
        const ThemedLabel *label = step->summary();
        // The cut depends on the width the layout gives the label, so it is waited for.
        QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
        // Without the ellipsis, the rest must be the start of the summary, which shows that the
        // cut is at the end and not in the middle.
        QVERIFY(call.summary().startsWith(label->text().chopped(1)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        // A wrapped label would be taller than its size hint.
        QCOMPARE(label->height(), label->sizeHint().height());
        // Wider, the whole summary shows.
        row.resize(900, row.height());
        QTRY_COMPARE(label->text(), call.summary());
    }

    void longAnswerHasNoLineLimit()
    {
        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        ToolRow row;
        row.setCall(answered(buildCall, lines.join(QLatin1Char('\n'))));
        row.setExpanded(true);
        row.resize(360, row.sizeHint().height());
        row.show();
        const QFontMetrics metrics(row.findChild<ToolDetail *>()->result()->font());
        // Thirty lines need at least thirty line spacings in the answer's own font, so a height
        // cap on the answer would fail here.
        QVERIFY(row.findChild<ToolDetail *>()->result()->height() >= 30 * metrics.lineSpacing());
    }
};

// The test class has Q_OBJECT and is defined in this source file, so its moc output is included
// below.
TOLVAN_WIDGET_TEST_MAIN(ToolRowTest)
#include "tst_toolrow.moc"
