/*
 * Tests the chat view on its own, without the main window. Pane builds what a test needs: a
 * temporary home with one project, optionally a saved conversation, the studio, a fake model
 * server and the view. Most tests start from finishedTurn, whose four messages are addressed by
 * index, so a change in their order or number breaks the expected values. Turns are started by
 * queuing a reply on the server before sending; holdATurn keeps one running for tests that look at
 * the state in between. Widgets are then compared with the thread in the chat model.
 */
#include "Studio/ChatProvider.h"
#include "Studio/StudioFixture.h"
#include "WidgetTest.h"

#include "App/Chat/BubbleAction.h"
#include "App/Chat/ChatHeader.h"
#include "App/Chat/ChatTranscript.h"
#include "App/Chat/ChatView.h"
#include "App/Chat/Composer.h"
#include "App/Chat/EmptyChat.h"
#include "App/Chat/MessageField.h"
#include "App/Chat/MessageRow.h"
#include "App/Chat/MessageText.h"
#include "App/Chat/ModelCaption.h"
#include "App/Chat/ToolRow.h"
#include "App/Chat/Working.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/PlainText.h"
#include "App/Theme/SelectableText.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Agent/AgentContext.h"
#include "WexaCore/Agent/AgentSession.h"
#include "WexaCore/Agent/AttachmentStore.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>

using namespace StudioTest;
using ChatTest::Call;
using ChatTest::reply;

namespace {

// A call that holds a result counts as answered; its failed flag keeps the default, and a caller
// that wants a failure sets it afterwards.
AgentToolCall answered(const QString &id, const QString &name, const QString &result)
{
    AgentToolCall call {.id = id, .name = name, .arguments = QStringLiteral("{}")};
    call.result = result;
    return call;
}

// A finished conversation: a request with a picture attached, the model's build, its answer.
QList<AgentMessage> finishedTurn(Home &home, const QString &script)
{
    AgentMessage request = AgentMessage::user(
        QStringLiteral("Make the box 40 wide and build it, then export it for the printer in "
                       "the workshop."));
    // The picture has to exist on disk before it is attached, because the store takes it from this
    // path for the given script.
    const QString picked = home.path(QStringLiteral("sketch-of-the-lid.png"));
    QImage sketch(8, 8, QImage::Format_RGB32);
    sketch.fill(Qt::white);
    sketch.save(picked);
    request.attachments.append(AttachmentStore::add(picked, script));
    // This message and the next have no text, only calls, so their rows can show that text and
    // action buttons stay hidden for such answers.
    AgentMessage work = AgentMessage::assistant(QString());
    work.calls = {answered("call_1", "set_parameter", "{\"ok\":true}"),
        answered("call_2", "build", "{\"status\":\"built\",\"triangles\":12}")};
    AgentMessage failed = AgentMessage::assistant(QString());
    AgentToolCall refused = answered("call_3", "export", "The export folder cannot be written.");
    refused.failed = true;
    failed.calls = {refused};
    // The order gives the indexes the tests use: 0 the request with its attachment, 1 two finished
    // calls, 2 one failed call, 3 the answer in words.
    return {request, work, failed,
        AgentMessage::assistant(QStringLiteral("The box is 40 wide and built. The export failed: "
                                               "its folder cannot be written."))};
}

// A window with a project and the chat pane on it, with a model chosen on the fake provider.
struct Pane
{
    using Saved = std::function<QList<AgentMessage>(Home &, const QString &script)>;

    // The order matters here: the script has to exist before a conversation can be saved for it,
    // the conversation has to be on disk before the studio opens the script, and the chat needs
    // its providers before the view is made.
    explicit Pane(const Saved &conversation = {}, bool open = true)
    {
        home.skipSamples();
        script = home.project(QStringLiteral("Box"), boxScript());
        const QList<AgentMessage> saved
            = conversation ? conversation(home, script) : QList<AgentMessage>();
        // Without a conversation no session file is written, so the thread starts out empty.
        if (!saved.isEmpty())
            AgentSession {script, QDateTime::currentDateTimeUtc(), saved}.save();
        studio = home.start();
        // With open false the studio starts without a script, the state in which the header falls
        // back to the title "Chat".
        if (open)
            QVERIFY(opened(*studio, script));
        server = std::make_unique<ChatTest::ModelServer>(
            Provider::openai, QStringLiteral("gpt-5"), home.defaults());
        studio->chat().setProviders(*server->providers);
        view
            = std::make_unique<ChatView>(studio->chat(), studio->scriptModel(), *server->providers);
        view->resize(380, 640);
        view->show();
        // Visibility checks and screenshots need a window that is really shown, so the constructor
        // waits for it.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    ChatTranscript &transcript() const { return *view->transcript(); }
    // The index has to be within the rows. The pointer is looked up anew on each call, which
    // matters for tests in which rows are added or another script is opened.
    MessageRow *row(qsizetype at) const { return transcript().rows().at(at); }

    // Starts a turn whose answer stays open until stop.
    void holdATurn(const QString &text)
    {
        // The stream is cut off before its end and the connection is held open, so the turn cannot
        // finish by itself. A caller that is done with it calls stop().
        FakeProvider::Answer held = FakeProvider::stream(ChatTest::unfinished({"Half an "}));
        held.end = FakeProvider::Answer::End::holdOpen;
        server->replies.push_back(held);
        studio->chat().setDraft(text);
        studio->chat().send();
        QVERIFY(studio->chat().streaming());
    }

    // Members are destroyed from the last to the first: the view goes before the providers and the
    // chat model it refers to, and the home folder goes last. Reordering them would leave the view
    // with dangling references.
    Home home;
    QString script;
    std::unique_ptr<Studio> studio;
    std::unique_ptr<ChatTest::ModelServer> server;
    std::unique_ptr<ChatView> view;
};

// The picture of the pane once the layouts asked for have run, as the next frame shows it.
bool screenshot(QWidget &pane, const QString &name)
{
    // Qt posts layout requests and handles them later in the event loop. Delivering them here, for
    // all receivers, gives the new geometry without letting other events in.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return WidgetTest::screenshot(pane, name);
}

// The text shows whole: as tall as its lines at its width, not scrolled.
bool whole(MessageText &text)
{
    // Pending layouts are run first, or the height would still be the old one. The cast drops
    // fractions, so a document 41.6 high asks for a height of at least 41.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return text.height() >= int(text.document()->size().height())
        && text.verticalScrollBar()->value() == 0;
}

// Returns true as soon as no turn is streaming, also when none was started, so it says something
// only after a send. After a minute it gives up and returns false.
bool ended(AgentChatModel &chat)
{
    return QTest::qWaitFor([&] { return !chat.streaming(); }, 60000);
}

} // namespace

// The chat pane over a real window model and the fake provider: its header, its transcript
// rows and their actions, the empty chat and the error line, and the scroll to the end.
class ChatViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QStandardPaths::setTestModeEnabled(true); }
    // The appearance is global, and a screenshot test that fails leaves early, so it is reset here
    // and not at the end of that test.
    void cleanup() { Theme::setAppearance(Theme::Appearance::light); }

    // The rows climb from no script to a running turn. An open script gives the title, a
    // conversation brings the clear button, and a running turn changes only its help and whether
    // it is enabled.
    void header_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("clearShown");
        QTest::addColumn<QString>("help");
        QTest::newRow("no script") << false << false << false << "Chat" << false << QString();
        QTest::newRow("an empty thread") << true << false << false << "Box" << false << QString();
        QTest::newRow("a conversation")
            << true << true << false << "Box" << true << ChatHeader::clearHelp;
        QTest::newRow("a turn runs")
            << true << true << true << "Box" << true << ChatHeader::waitHelp;
    }

    void header()
    {
        QFETCH(bool, open);
        QFETCH(bool, saved);
        QFETCH(bool, streaming);
        QFETCH(QString, title);
        QFETCH(bool, clearShown);
        QFETCH(QString, help);
        // An empty Saved function is false when tested, which the constructor takes as having no
        // conversation to save.
        Pane pane(saved ? Pane::Saved(finishedTurn) : Pane::Saved(), open);
        if (streaming)
            pane.holdATurn(QStringLiteral("And the lid?"));
        ChatHeader &header = *pane.view->header();
        QCOMPARE(header.title()->text(), title);
        QCOMPARE(header.clearButton()->isVisible(), clearShown);
        QCOMPARE(pane.view->threadKey(), open ? pane.script : QString());
        // A hidden button has no state worth comparing, and these rows have no messages for the
        // loop below.
        if (!clearShown)
            return;
        QCOMPARE(header.clearButton()->isEnabled(), !streaming);
        QCOMPARE(header.clearButton()->toolTip(), PlainText::toolTip(help));
        // The accessible name keeps saying what the button does even while its tool tip explains
        // the wait.
        QCOMPARE(header.clearButton()->accessibleName(), ChatHeader::clearHelp);
        for (MessageRow *row : pane.transcript().rows()) {
            // Only rows of user messages have a replay button; for the others the pointer is null.
            // Replay is locked during a turn, while copying stays possible.
            if (row->replayButton())
                QCOMPARE(row->replayButton()->isEnabled(), !streaming);
            if (row->copyButton()->isVisible())
                QVERIFY(row->copyButton()->isEnabled());
        }
        // The held turn does not end by itself, so it is stopped before the pane is destroyed.
        if (streaming)
            pane.studio->chat().stop();
    }

    // The message column is an index into finishedTurn. Row 1 expects two tool rows for
    // set_parameter and build, row 2 one for the failed export.
    void actionRows_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("actions");
        QTest::addColumn<bool>("replay");
        QTest::addColumn<int>("toolRows");
        QTest::newRow("a user message") << 0 << true << true << 0;
        QTest::newRow("an answer of calls only") << 1 << false << false << 2;
        QTest::newRow("a failed call only") << 2 << false << false << 1;
        QTest::newRow("an answer with text") << 3 << true << false << 0;
    }

    // A user message can be asked again and copied; an assistant message only copied, and only
    // when it has text.
    void actionRows()
    {
        QFETCH(int, message);
        QFETCH(bool, actions);
        QFETCH(bool, replay);
        QFETCH(int, toolRows);
        Pane pane(finishedTurn);
        QCOMPARE(pane.transcript().rows().size(), 4);
        MessageRow *row = pane.row(message);
        QCOMPARE(row->actions()->isVisible(), actions);
        QCOMPARE(row->replayButton() != nullptr, replay);
        if (replay)
            QCOMPARE(row->replayButton()->toolTip(), PlainText::toolTip(MessageRow::replayHelp));
        // This is the button's resting symbol; the row has a copy button even where its actions
        // are hidden.
        QCOMPARE(row->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
        QCOMPARE(row->toolRows().size(), toolRows);
        const AgentMessage &shown = pane.studio->chat().thread(pane.script).at(message);
        // Tool rows have to follow the order of the message's calls, as they are compared position
        // by position.
        for (qsizetype at = 0; at < toolRows; ++at)
            QCOMPARE(row->toolRows().at(at)->call(), shown.calls.at(at));
        // The text widget is always there but hidden when empty, so an answer of calls only leaves
        // no blank space.
        QCOMPARE(row->text()->isVisible(), !shown.text.isEmpty());
        QCOMPARE(row->text()->toPlainText(), shown.text);
        QVERIFY(whole(*row->text()));
        QVERIFY(!pane.transcript().emptyChat()->isVisible());
        // Only the request carries an attachment, so only its row is searched for the label with
        // the file's name.
        if (message == 0) {
            auto *name = row->findChild<ElidedLabel *>();
            QVERIFY(name);
            QCOMPARE(name->text(), QStringLiteral("sketch-of-the-lid.png"));
            QVERIFY(name->isVisible());
        }
    }

    // "Ask this again" sends the user message once more, with its attachments, on the chosen
    // model.
    void askAgain()
    {
        Pane pane(finishedTurn);
        // Taken as a copy, because the thread grows during the turn and a reference into it could
        // dangle.
        const AgentMessage asked = pane.studio->chat().thread(pane.script).first();
        pane.server->replies.push_back(FakeProvider::stream(reply(Provider::openai, {"Again."})));
        QTest::mouseClick(pane.row(0)->replayButton(), Qt::LeftButton);
        QVERIFY(pane.studio->chat().streaming());
        QVERIFY(!pane.row(0)->replayButton()->isEnabled());
        QVERIFY(ended(pane.studio->chat()));
        const QList<AgentMessage> &thread = pane.studio->chat().thread(pane.script);
        // Four messages plus the repeated request at index 4 and its answer at index 5 make six.
        // The original at index 0 stays where it was.
        QCOMPARE(thread.size(), 6);
        QCOMPARE(thread.at(4).text, asked.text);
        QCOMPARE(thread.at(4).attachments, asked.attachments);
        QCOMPARE(pane.transcript().rows().size(), 6);
        QCOMPARE(pane.row(5)->text()->toPlainText(), QStringLiteral("Again."));
        QVERIFY(pane.row(0)->replayButton()->isEnabled());
    }

    // A failure message shows its note with the warning symbol, selectable; a plain note is
    // not selectable.
    void notes()
    {
        AgentMessage plain = AgentMessage::assistant(QString());
        plain.note = QStringLiteral("The earlier part of this chat was folded.");
        // The lambda may capture plain by reference, since the constructor calls it before
        // returning.
        Pane pane([&plain](Home &, const QString &) {
            return QList<AgentMessage> {AgentMessage::user(QStringLiteral("Hi")),
                AgentMessage::failure(QStringLiteral("The provider answered 500. No message.")),
                plain};
        });
        // A failure's note is a container with the selectable text inside, while the plain note
        // further down is itself the label, hence the two ways of getting at them.
        auto *failure = pane.row(1)->note()->findChild<SelectableText *>();
        QVERIFY(failure);
        QCOMPARE(failure->text(), QStringLiteral("The provider answered 500. No message."));
        QVERIFY(failure->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Plain text format shows a provider's message literally, so characters that look like
        // markup are not interpreted.
        QCOMPARE(failure->textFormat(), Qt::PlainText);
        QVERIFY(!pane.row(1)->actions()->isVisible());
        auto *note = qobject_cast<QLabel *>(pane.row(2)->note());
        QVERIFY(note);
        QCOMPARE(note->text(), *plain.note);
        QVERIFY(!(note->textInteractionFlags() & Qt::TextSelectableByMouse));
    }

    void copyFeedback_data()
    {
        // Index 0 is the request and 3 the answer, the two rows of finishedTurn with visible copy
        // buttons.
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("secondStays");
        QTest::newRow("A then B: A's timer leaves B's feedback") << 3 << true;
        QTest::newRow("A twice: the first timer ends it") << 0 << false;
    }

    // The copy button shows "Copied" for 1.2 seconds after the latest copy of its message; a
    // timer of an earlier copy takes away only its own.
    void copyFeedback()
    {
        QFETCH(int, second);
        QFETCH(bool, secondStays);
        Pane pane(finishedTurn);
        const QList<AgentMessage> &thread = pane.studio->chat().thread(pane.script);
        QElapsedTimer clock;
        QTest::mouseClick(pane.row(0)->copyButton(), Qt::LeftButton);
        clock.start();
        QCOMPARE(QGuiApplication::clipboard()->text(), thread.at(0).text);
        // The transcript remembers one copied message by its id, which is why a second copy moves
        // the feedback and does not add to it.
        QCOMPARE(pane.transcript().copied(), std::optional(thread.at(0).id));
        QCOMPARE(pane.row(0)->copyButton()->symbol(), QStringLiteral("checkmark"));
        QCOMPARE(pane.row(0)->copyButton()->toolTip(), PlainText::toolTip(MessageRow::copiedHelp));
        // The second copy comes while the first one's feedback still shows.
        QTest::qWait(ChatTranscript::copiedMs / 2);
        // Half the display time has passed. With 1200 ms the second copy falls near 600 ms, and
        // the first timer is still due at about 1200 ms.
        QTest::mouseClick(pane.row(second)->copyButton(), Qt::LeftButton);
        const qint64 secondAt = clock.elapsed();
        QCOMPARE(QGuiApplication::clipboard()->text(), thread.at(second).text);
        QCOMPARE(pane.row(second)->copyButton()->symbol(), QStringLiteral("checkmark"));
        // With two different messages the first row has to lose its checkmark at once, not only
        // when its timer fires.
        if (second != 0)
            QCOMPARE(pane.row(0)->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
        // The feedback goes once: by the first copy's timer, else only by the second's. A coarse
        // timer may fire up to a twentieth early.
        QTRY_VERIFY_WITH_TIMEOUT(!pane.transcript().copied(), ChatTranscript::copiedMs * 4);
        const qint64 gone = clock.elapsed();
        // With 1200 ms and a second copy at 600 ms this is 600 + 1140 = 1740 ms. Feedback ended by
        // the second timer goes after that point; feedback ended by the first goes near 1200 ms,
        // well before it. Multiplying before dividing keeps the integer arithmetic exact.
        const qint64 secondEnds = secondAt + ChatTranscript::copiedMs * 19 / 20;
        QVERIFY2(secondStays ? gone >= secondEnds : gone < secondEnds,
            qPrintable(QStringLiteral("%1 ms, the second copy at %2 ms").arg(gone).arg(secondAt)));
        QCOMPARE(pane.row(second)->copyButton()->symbol(), QStringLiteral("doc.on.doc"));
    }

    // The empty chat invites while nothing is said; a send that fails before adding the message
    // keeps it and shows the error line below.
    void emptyChatAndErrorLine()
    {
        Pane pane;
        ChatTranscript &transcript = pane.transcript();
        QVERIFY(transcript.emptyChat()->isVisible());
        QVERIFY(!transcript.errorLine()->isVisible());
        // With this model chosen the send is turned away with the pickModel text before a message
        // is added, so the thread stays empty and the invitation stays next to the error.
        pane.server->providers->selectChat(Provider::openai, QStringLiteral("gpt-retired"));
        pane.studio->chat().setDraft(QStringLiteral("Make it round."));
        pane.studio->chat().send();
        QVERIFY(transcript.emptyChat()->isVisible());
        QVERIFY(transcript.errorLine()->isVisible());
        QCOMPARE(transcript.errorLine()->text(), AgentChatModel::pickModel);
        QVERIFY(transcript.errorLine()->textInteractionFlags() & Qt::TextSelectableByMouse);

        pane.server->providers->selectChat(Provider::openai, QStringLiteral("gpt-5"));
        // With a usable model the message enters the thread, which hides the invitation even
        // though the answer is not complete.
        pane.holdATurn(QStringLiteral("Make it round."));
        QVERIFY(!transcript.emptyChat()->isVisible());
        QVERIFY(transcript.working()->isVisible());
        pane.studio->chat().stop();
        QVERIFY(!transcript.working());
        // Stopping removes the step list but keeps the message that was sent, so the chat does not
        // count as empty again.
        QVERIFY(!transcript.emptyChat()->isVisible());
    }

    // Streamed text lands in its message's row in place: the rows of kept messages stay the
    // same widgets, and the transcript ends scrolled to its end.
    void streamingInPlace()
    {
        Pane pane(finishedTurn);
        // A copy of the list of pointers, so that the comparison below shows whether the very same
        // widgets are still in place.
        const QList<MessageRow *> before = pane.transcript().rows();
        QStringList pieces;
        // Four hundred lines are far more than the 640 pixel high view can hold, so the transcript
        // has to scroll.
        for (int i = 0; i < 400; ++i)
            pieces.append(QStringLiteral("Line %1 of a long answer that streams in.\n").arg(i));
        pane.server->replies.push_back(FakeProvider::stream(reply(Provider::openai, pieces), 4096));
        QSignalSpy appended(&pane.studio->chat(), &AgentChatModel::textAppended);
        int started = 0;
        // Counts how often the scroll animation starts: the comparison gives 1 for a change to
        // Running and 0 for the other states.
        connect(pane.transcript().findChild<QPropertyAnimation *>(),
            &QAbstractAnimation::stateChanged, this, [&started](QAbstractAnimation::State state) {
                started += state == QAbstractAnimation::Running;
            });
        pane.studio->chat().setDraft(QStringLiteral("Explain every step."));
        pane.studio->chat().send();
        QVERIFY(ended(pane.studio->chat()));
        // Piece by piece, not as one text at the end.
        QVERIFY(appended.count() > pieces.size() / 2);
        const QList<MessageRow *> &after = pane.transcript().rows();
        // The new request and its answer add two rows; the rows before them are compared by
        // pointer, so a rebuilt row would fail even with equal text.
        QCOMPARE(after.size(), before.size() + 2);
        QCOMPARE(after.mid(0, before.size()), before);
        QCOMPARE(after.last()->text()->toPlainText(), pieces.join(QString()));
        QVERIFY(whole(*after.last()->text()));
        QTRY_VERIFY(!pane.transcript().scrolling());
        QScrollBar *bar = pane.transcript().verticalScrollBar();
        // Without something to scroll, the comparison of value and maximum below would hold
        // trivially at 0.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // The gauge measured the whole answer.
        QTRY_COMPARE(pane.view->caption()->gauge()->text(),
            AgentContext::label(ModelCaption::estimate(pane.studio->chat().thread(pane.script)),
                AgentContext::window(Provider::openai, QStringLiteral("gpt-5"))));
        // Pieces that land while the scroll runs move its goal; they start no scroll of their own.
        QVERIFY(started < appended.count());
    }

    void clear_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("Clear") << true;
        QTest::newRow("Cancel") << false;
    }

    // The clear button asks in a window-modal warning whose default is Clear; only Clear empties
    // the thread and deletes its file.
    void clear()
    {
        QFETCH(bool, confirm);
        Pane pane(finishedTurn);
        // A copy of the thread, kept for the Cancel case, where the conversation has to be
        // unchanged.
        const QList<AgentMessage> before = pane.studio->chat().thread(pane.script);
        // The path is optional and is dereferenced directly; it exists here because the pane has
        // saved a conversation for this script.
        const QString file = *AgentSession::filePath(pane.script);
        QVERIFY(QFileInfo::exists(file));
        QTest::mouseClick(pane.view->header()->clearButton(), Qt::LeftButton);
        // The question is a child of the view and is found by its object name. The click returns
        // while it is open, so the test can go on and inspect it.
        auto *question = pane.view->findChild<QMessageBox *>(QStringLiteral("clearQuestion"));
        QVERIFY(question);
        QTRY_VERIFY(question->isVisible());
        QCOMPARE(question->windowModality(), Qt::WindowModal);
        QCOMPARE(question->icon(), QMessageBox::Warning);
        QCOMPARE(question->text(), ChatView::clearQuestion);
        QCOMPARE(question->informativeText(), ChatView::clearDetail);
        QCOMPARE(question->defaultButton()->text(), QStringLiteral("Clear"));
        // The QPointer turns null once the box is deleted, so waiting for it shows that the closed
        // question does not pile up under the view. The raw pointer must not be used after the
        // button click.
        const QPointer<QMessageBox> asked(question);
        if (confirm)
            question->defaultButton()->click();
        else
            question->button(QMessageBox::Cancel)->click();
        QTRY_VERIFY(!asked);
        // All four checks follow the answer: Clear leaves an empty thread, no file, no clear
        // button and the invitation, while Cancel leaves the opposite.
        QCOMPARE(pane.studio->chat().thread(pane.script).isEmpty(), confirm);
        QCOMPARE(QFileInfo::exists(file), !confirm);
        QCOMPARE(pane.view->header()->clearButton()->isVisible(), !confirm);
        QCOMPARE(pane.transcript().emptyChat()->isVisible(), confirm);
        if (!confirm)
            QCOMPARE(pane.studio->chat().thread(pane.script), before);
    }

    // The attach button opens a window-modal picker of several files; the files chosen are
    // attached to the open script's next message.
    void pickFiles()
    {
        Pane pane;
        const QString picked = pane.home.path(QStringLiteral("measurements.txt"));
        Home::write(picked, QStringLiteral("80 x 40"));
        QTest::mouseClick(
            pane.view->composer()->findChild<QAbstractButton *>(QStringLiteral("attach")),
            Qt::LeftButton);
        // The picker is found by its object name and driven through its own functions, which needs
        // a dialog that does not block the click that opened it.
        auto *picker = pane.view->findChild<QFileDialog *>(QStringLiteral("attachPicker"));
        QVERIFY(picker);
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(picker->windowModality(), Qt::WindowModal);
        QCOMPARE(picker->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(picker->labelText(QFileDialog::Accept), QStringLiteral("Attach"));
        picker->setDirectory(pane.home.path());
        picker->selectFile(picked);
        // QFileDialog declares accept() as protected, while QDialog has it public. Calling through
        // the base class compiles, and being virtual it still runs the file dialog's version.
        static_cast<QDialog *>(picker)->accept();
        QCOMPARE(pane.studio->chat().pending().size(), 1);
        QCOMPARE(pane.studio->chat().pending().first().name, QStringLiteral("measurements.txt"));
        // The attached path has to lie in the script's own store, so it is a copy and not the file
        // that was picked.
        QVERIFY(AttachmentStore::holds(pane.script, pane.studio->chat().pending().first().path));
    }

    // Another script opened: the attachments waiting go, copies and all, and its own chat
    // shows under its name.
    void anotherScript()
    {
        Pane pane(finishedTurn);
        const QString other = pane.home.project(QStringLiteral("Lid"), boxScript(30));
        // The second script gets a saved conversation of one message, so its chat can be told from
        // the first one's four rows.
        AgentSession {other, QDateTime::currentDateTimeUtc(),
            {AgentMessage::user(QStringLiteral("Thinner walls."))}}
            .save();
        const QString picked = pane.home.path(QStringLiteral("notes.txt"));
        Home::write(picked, QStringLiteral("round the corners"));
        pane.studio->chat().attach({picked}, pane.script);
        // Copied out of the list, because opening the other script empties it and the path is
        // still needed to see that the file is gone.
        const AgentAttachment waiting = pane.studio->chat().pending().first();
        QVERIFY(QFileInfo::exists(waiting.path));
        QVERIFY(opened(*pane.studio, other));
        QCOMPARE(pane.view->threadKey(), other);
        QCOMPARE(pane.view->header()->title()->text(), QStringLiteral("Lid"));
        QVERIFY(pane.studio->chat().pending().isEmpty());
        QVERIFY(!QFileInfo::exists(waiting.path));
        QCOMPARE(pane.transcript().rows().size(), 1);
        QCOMPARE(pane.transcript().rows().first()->text()->toPlainText(),
            QStringLiteral("Thinner walls."));

        // Going back shows the first conversation again, with its four messages.
        QVERIFY(opened(*pane.studio, pane.script));
        QCOMPARE(pane.transcript().rows().size(), 4);
    }

    void aDraftStaysWithItsScript_data()
    {
        QTest::addColumn<bool>("paneShown");
        QTest::newRow("another script opened beside the pane") << true;
        QTest::newRow("another script opened while the pane is hidden") << false;
    }
    // A message typed for one script and not sent is not offered to another: the other script's
    // message box is its own, and the typed text waits for its script to open again.
    void aDraftStaysWithItsScript()
    {
        QFETCH(bool, paneShown);
        Pane pane;
        const QString other = pane.home.project(QStringLiteral("Lid"), boxScript(30));
        // The field can take the focus and key presses only in an active window.
        QVERIFY(WidgetTest::activate(*pane.view));
        auto *field = pane.view->composer()->findChild<MessageField *>();
        QVERIFY(field);
        field->editor()->setFocus();
        QTest::keyClicks(field->editor(), QStringLiteral("Make the box taller"));
        QCOMPARE(pane.studio->chat().draft(), QStringLiteral("Make the box taller"));
        // Destroying the view stands for hiding the pane. The typed text then has to survive in
        // the chat model, as no widget is left to hold it.
        if (!paneShown)
            pane.view.reset();
        QVERIFY(opened(*pane.studio, other));
        if (!paneShown) {
            // The new view is made after the other script has opened, so it has to start with that
            // script's empty draft.
            pane.view = std::make_unique<ChatView>(
                pane.studio->chat(), pane.studio->scriptModel(), *pane.server->providers);
            QVERIFY(WidgetTest::activate(*pane.view));
        }
        QCOMPARE(pane.view->composer()->draft(), QString());
        QCOMPARE(pane.studio->chat().draft(), QString());
        auto *send = pane.view->composer()->findChild<QAbstractButton *>(QStringLiteral("send"));
        QVERIFY(send);
        // An empty draft without attachments cannot be sent, so the button shows that the other
        // script did not inherit the text.
        QVERIFY(!send->isEnabled());

        QVERIFY(opened(*pane.studio, pane.script));
        QCOMPARE(pane.view->composer()->draft(), QStringLiteral("Make the box taller"));
    }

    // Coming into view, a long chat stands at its end at once, without the scroll animation.
    void opensAtTheEnd()
    {
        Pane pane([](Home &, const QString &) {
            QList<AgentMessage> messages;
            // Thirty messages, with questions at even numbers and answers at odd ones, are enough
            // to overflow the view.
            for (int i = 0; i < 30; ++i)
                messages.append(i % 2 ? AgentMessage::assistant(QStringLiteral("Answer %1").arg(i))
                                      : AgentMessage::user(QStringLiteral("Question %1").arg(i)));
            return messages;
        });
        QScrollBar *bar = pane.transcript().verticalScrollBar();
        auto *animation = pane.transcript().findChild<QPropertyAnimation *>();
        QVERIFY(animation);
        QSignalSpy animated(animation, &QAbstractAnimation::stateChanged);
        // The maximum must be above 0, otherwise an unfinished layout with both values at 0 would
        // pass as standing at the end.
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        QVERIFY(animated.isEmpty());
    }

    void screenshots_data() { WidgetTest::appearanceRows(); }

    // The pane empty, after a finished turn with its tool rows (one opened), and while a turn
    // runs with its step list open.
    void screenshots()
    {
        QFETCH(Theme::Appearance, appearance);
        Theme::setAppearance(appearance);
        // The row's name is added to the picture names, so the appearances do not overwrite each
        // other's files.
        const QString look = QLatin1Char('-') + QLatin1String(QTest::currentDataTag());
        {
            // The inner block destroys this pane, with its home and server, before the next one is
            // made.
            Pane empty;
            QVERIFY(screenshot(*empty.view, QStringLiteral("chat-empty") + look));
            empty.server->providers->selectChat(Provider::openai, QStringLiteral("gpt-retired"));
            empty.studio->chat().setDraft(QStringLiteral("Make it round."));
            empty.studio->chat().send();
            QVERIFY(empty.view->transcript()->errorLine()->isVisible());
            QVERIFY(screenshot(*empty.view, QStringLiteral("chat-error") + look));
        }
        Pane pane(finishedTurn);
        // Tool row 1 of message 1 is the build, call_2; a click on its button opens it.
        QTest::mouseClick(
            pane.row(1)->toolRows().at(1)->findChild<QAbstractButton *>(), Qt::LeftButton);
        QVERIFY(pane.transcript().expanded().contains(QStringLiteral("call_2")));
        QVERIFY(pane.row(1)->toolRows().at(1)->isExpanded());
        QVERIFY(screenshot(*pane.view, QStringLiteral("chat-finished") + look));

        // The command needs approval, so the turn stops at the question and stays running for the
        // picture, with no timing involved.
        pane.server->replies.push_back(FakeProvider::stream(reply(Provider::openai, {"Checking."},
            {Call {"call_9", "run_command", {{"command", "make check"}}}})));
        pane.studio->chat().setDraft(QStringLiteral("Run the checks."));
        pane.studio->chat().send();
        QVERIFY(QTest::qWaitFor(
            [&] { return pane.studio->approvals().pendingCommand().has_value(); }, 10000));
        // The step list exists only during a turn, so the pointer is checked and is not used after
        // the stop below.
        Working *working = pane.transcript().working();
        QVERIFY(working);
        QTest::mouseClick(working->findChild<QAbstractButton *>(), Qt::LeftButton);
        QVERIFY(working->isExpanded());
        // The running turn's call is listed in the steps only.
        QVERIFY(pane.transcript().rows().last()->toolRows().isEmpty());
        QTRY_VERIFY(!pane.transcript().scrolling());
        QVERIFY(screenshot(*pane.view, QStringLiteral("chat-running") + look));
        // The question is answered with a refusal and the turn is stopped, so neither is left open
        // when the pane is destroyed.
        pane.studio->approvals().answerCommand(false);
        pane.studio->chat().stop();
    }
};

TOLVAN_WIDGET_TEST_MAIN(ChatViewTest)
#include "tst_chatview.moc"
