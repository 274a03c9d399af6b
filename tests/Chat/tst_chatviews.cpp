/*
 * Puts the chat pane's small views into fixed states and checks how they look and behave. Column
 * stacks them in one layout, fed by sample attachments and by tool calls from ChatCallViews; its
 * test switches the appearance, saves a screenshot and samples one background pixel. EmptyChat and
 * BubbleAction are also tested alone, for their texts, size and clicks. The appearance belongs to
 * the whole process, not to a widget, so it goes back to light after each test.
 */
#include "Chat/ChatCallViews.h"
#include "WidgetTest.h"

#include "App/Chat/BubbleAction.h"
#include "App/Chat/Composer.h"
#include "App/Chat/EmptyChat.h"
#include "App/Chat/ToolRow.h"
#include "App/Chat/Working.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/ThemedLabel.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QVBoxLayout>

using ChatCallViews::answered;
using ChatCallViews::running;

namespace {

AgentAttachment picture()
{
    AgentAttachment made;
    made.id = QUuid::createUuid();
    made.name = QStringLiteral("front-view-of-the-gear-housing-with-the-lid-open.png");
    made.path = QStringLiteral("/uploads/front.png");
    made.kind = AgentAttachment::Kind::image;
    made.mimeType = QStringLiteral("image/png");
    made.bytes = 180'000;
    return made;
}

// Starts from a copy of picture(), so the id must be drawn again or both attachments would share
// one. Path, MIME type and size stay those of the picture.
AgentAttachment notes()
{
    AgentAttachment made = picture();
    made.id = QUuid::createUuid();
    made.name = QStringLiteral("notes.txt");
    made.kind = AgentAttachment::Kind::file;
    return made;
}

// A column shaped like the chat pane's transcript and message box, holding each of its small
// views in the states a turn passes through.
class Column : public QWidget
{
public:
    Column()
    {
        setAutoFillBackground(true);
        auto *column = new QVBoxLayout(this);
        // The margin keeps every child away from pixel (2, 2), which column() compares with the
        // background colour.
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(10);
        column->addWidget(new EmptyChat);

        // The three calls start out running. answered() derives finished ones from them further
        // down, so the same call can appear both ways.
        const AgentToolCall read = running(QStringLiteral("1"), QStringLiteral("read_file"),
            QStringLiteral(R"({"path":"gear.scad"})"));
        const AgentToolCall build = running(QStringLiteral("2"), QStringLiteral("build"),
            QStringLiteral(R"({"path":"gear.scad"})"));
        const AgentToolCall teeth = running(QStringLiteral("3"), QStringLiteral("set_parameter"),
            QStringLiteral(R"({"name":"teeth","value":24})"));
        addRow(column, teeth, false);
        addRow(column,
            answered(read, QStringLiteral("module gear(teeth = 20) {\n  cylinder(r = 10);\n}")),
            true);
        addRow(column,
            answered(
                build, QStringLiteral("Cannot build “gear.scad”. Line 3: syntax error."), true),
            true);

        auto *actions = new QHBoxLayout;
        // No spacing is needed: each action's size hint is already 8 wider than its symbol, which
        // keeps neighbouring symbols apart.
        actions->setSpacing(0);
        actions->addWidget(new BubbleAction(QStringLiteral("doc.on.doc"), QStringLiteral("Copy")));
        actions->addWidget(
            new BubbleAction(QStringLiteral("arrow.clockwise"), QStringLiteral("Try again")));
        actions->addWidget(new BubbleAction(QStringLiteral("trash"), QStringLiteral("Remove")));
        actions->addStretch(1);
        column->addLayout(actions);

        // Three stages of a turn: collapsed with one running step and a phase text, opened with a
        // finished step before a running one, and opened with every step answered, the last by a
        // failure.
        auto *collapsed = new Working;
        collapsed->setSteps({teeth});
        collapsed->setPhase(QStringLiteral("Thinking…"));
        column->addWidget(collapsed);
        auto *opened = new Working;
        opened->setSteps({answered(read, QStringLiteral("x")), teeth});
        opened->setExpanded(true);
        column->addWidget(opened);
        auto *waiting = new Working;
        waiting->setSteps({answered(read, QStringLiteral("x")),
            answered(build, QStringLiteral("Cannot build."), true)});
        waiting->setExpanded(true);
        column->addWidget(waiting);

        column->addStretch(1);
        auto *composer = new Composer;
        composer->setAttachments({picture(), notes()});
        composer->setDraft(QStringLiteral("Make the teeth a little deeper\nand build it again"));
        composer->setCanAttach(true);
        composer->setCanSend(true);
        column->addWidget(composer);
        // The last two composers carry no draft or attachments: one is streaming, the other keeps
        // all its defaults.
        auto *streaming = new Composer;
        streaming->setStreaming(true);
        column->addWidget(streaming);
        auto *closed = new Composer;
        column->addWidget(closed);
        // Comes last because the size hint counts only the views already in the layout.
        resize(380, sizeHint().height());
    }

private:
    // The layout already belongs to the column, so addWidget makes the column the row's parent and
    // the row is deleted with it.
    static void addRow(QVBoxLayout *column, const AgentToolCall &call, bool expanded)
    {
        auto *row = new ToolRow;
        row->setCall(call);
        row->setExpanded(expanded);
        column->addWidget(row);
    }
};

} // namespace

// Every small view of the chat in one column, drawn in both appearances for a person to look at;
// and the two views that only show.
class ChatViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every data row, even one that failed half way, so a dark row cannot colour the
    // next test.
    void cleanup() { Theme::setAppearance(Theme::Appearance::light); }

    void column_data() { WidgetTest::appearanceRows(); }

    void column()
    {
        QFETCH(Theme::Appearance, appearance);
        Column column;
        column.show();
        // Switched while shown, as a user switches it: the views follow without being rebuilt.
        Theme::setAppearance(appearance);
        // Lets events queued by the switch arrive before the picture is taken.
        QCoreApplication::processEvents();
        const QImage picture = column.grab().toImage();
        QVERIFY(WidgetTest::screenshot(
            column, QStringLiteral("chat-views-") + QLatin1String(QTest::currentDataTag())));
        // QColor equality also compares the colour spec and pixelColor gives RGB, hence toRgb.
        QCOMPARE(picture.pixelColor(2, 2), QColor(Theme::Colors::bg).toRgb());
    }

    void emptyChat()
    {
        EmptyChat empty;
        // Narrow enough that the long sentence needs more than one line, which the height check
        // below relies on.
        empty.resize(240, 200);
        empty.show();
        QStringList texts;
        for (const ThemedLabel *label : empty.findChildren<ThemedLabel *>())
            texts.append(label->text());
        QCOMPARE(texts,
            QStringList({QStringLiteral("Ask for a change"),
                QStringLiteral("Say what you want and the agent opens, changes, builds and exports "
                               "on this window. Every step is listed, and you can stop it.")}));
        // Children are found in the order they were added, so the first label is the title and the
        // last the explanation.
        const auto *line = empty.findChildren<ThemedLabel *>().last();
        // The line wraps within the pane instead of widening it.
        QVERIFY(line->wordWrap());
        QVERIFY(line->height() > QFontMetrics(line->font()).lineSpacing());
        QCOMPARE(empty.findChildren<ThemedLabel *>().first()->y(), 24);
    }

    void bubbleAction()
    {
        BubbleAction action(QStringLiteral("doc.on.doc"), QStringLiteral("Copy & keep"));
        action.show();
        // Shown as written: no markup, the "&" as itself.
        QCOMPARE(action.toolTip(), PlainText::toolTip(QStringLiteral("Copy & keep")));
        QSignalSpy clicked(&action, &BubbleAction::clicked);
        // The inset around the symbol takes the click too.
        QTest::mouseClick(&action, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(clicked.size(), 1);
        // The symbol is a square as high as the font: a font height of 14 would give a hint of 22
        // by 22.
        const QSize glyph(
            QFontMetrics(Theme::Fonts::xs()).height(), QFontMetrics(Theme::Fonts::xs()).height());
        QCOMPARE(action.sizeHint(), glyph + QSize(8, 8));

        action.setFace(QStringLiteral("checkmark"), QStringLiteral("Copied"));
        QCOMPARE(action.symbol(), QStringLiteral("checkmark"));
        QCOMPARE(action.toolTip(), PlainText::toolTip(QStringLiteral("Copied")));

        // A refused action (clear or ask again while a turn runs) must not look clickable.
        const QImage enabled = action.grab().toImage();
        // The enabled picture was taken after setFace, so only the enabled state differs between
        // the two images.
        action.setEnabled(false);
        QVERIFY(action.grab().toImage() != enabled);
        QTest::mouseClick(&action, Qt::LeftButton);
        // The spy still holds the click from the inset; a count of 2 would mean the disabled
        // action had fired.
        QCOMPARE(clicked.size(), 1);
    }
};

TOLVAN_WIDGET_TEST_MAIN(ChatViewsTest)
#include "tst_chatviews.moc"
