/*
 * Drives the message box with simulated keys, clicks and drops, then checks the signals it sends
 * and the state of its buttons, text field and chips. The composer is told through setCanSend
 * whether it may send. Tests that depend on the link between the draft and sending use Wired,
 * which works out that answer again after an edit, while the others set up a bare Composer
 * directly.
 */
#include "WidgetTest.h"

#include "App/Chat/AttachmentChip.h"
#include "App/Chat/BubbleAction.h"
#include "App/Chat/ChatSteps.h"
#include "App/Chat/CircleButton.h"
#include "App/Chat/Composer.h"
#include "App/Chat/MessageField.h"
#include "App/Theme/PlainText.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Builds a record only: nothing is written at the path, and each call draws a new id, so two
// attachments made from the same name still differ in it.
AgentAttachment attachment(const QString &name, AgentAttachment::Kind kind)
{
    AgentAttachment made;
    made.id = QUuid::createUuid();
    made.name = name;
    made.path = QStringLiteral("/uploads/") + name;
    made.kind = kind;
    made.mimeType = kind == AgentAttachment::Kind::image ? QStringLiteral("image/png")
                                                         : QStringLiteral("text/plain");
    made.bytes = 2048;
    return made;
}

// The composer as the pane wires it: the draft and the attachments decide whether it may send.
struct Wired
{
    Composer composer;
    // Kept here because the edit signal brings only the text, while the answer also depends on the
    // attachments and the running turn.
    QList<AgentAttachment> attachments;
    bool streaming = false;

    Wired()
    {
        QObject::connect(
            &composer, &Composer::draftEdited, &composer, [this](const QString &) { follow(); });
    }

    // The attachments and the running flag are stored before the composer is touched, so any
    // follow() on the way sees the new values. The closing follow() is needed because a draft set
    // from code sends no draftEdited, so the connection made in the constructor would not run it.
    void set(const QString &draft, const QList<AgentAttachment> &pending, bool running)
    {
        attachments = pending;
        streaming = running;
        composer.setDraft(draft);
        composer.setAttachments(pending);
        composer.setStreaming(running);
        follow();
    }

    void follow()
    {
        composer.setCanSend(ChatSteps::canSend(composer.draft(), attachments, streaming));
    }

    QPlainTextEdit *editor() { return composer.findChild<MessageField *>()->editor(); }
    CircleButton *button(const char *name)
    {
        return composer.findChild<CircleButton *>(QString::fromLatin1(name));
    }
};

using Attachments = QList<AgentAttachment>;

} // namespace

// The message box: which keys send, the stop button, attaching and dropping files, the field's
// height and the chips.
class ComposerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void returnKey_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<Attachments>("pending");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("sends");
        // The draft expected after the key. It keeps its text even in the rows that send, because
        // the composer only asks to send and does not clear the field itself.
        QTest::addColumn<QString>("after");

        const Attachments none;
        const Attachments one {
            attachment(QStringLiteral("sketch.png"), AgentAttachment::Kind::image)};
        const QString text = QStringLiteral("make it taller");
        const Qt::KeyboardModifiers plain = Qt::NoModifier;
        QTest::newRow("Return, empty")
            << QString() << none << false << int(Qt::Key_Return) << plain << false << QString();
        // Blanks do not count as text, yet the draft must stay as it was: the key neither sends
        // nor adds a line.
        QTest::newRow("Return, only blanks")
            << QStringLiteral(" \t\n ") << none << false << int(Qt::Key_Return) << plain << false
            << QStringLiteral(" \t\n ");
        QTest::newRow("Return, an attachment and no text")
            << QString() << one << false << int(Qt::Key_Return) << plain << true << QString();
        QTest::newRow("Return, text")
            << text << none << false << int(Qt::Key_Return) << plain << true << text;
        // The keypad key has its own key code and arrives with KeypadModifier, which must not be
        // taken for a modifier that changes what Return does.
        QTest::newRow("Enter on the keypad")
            << text << none << false << int(Qt::Key_Enter)
            << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << text;
        QTest::newRow("Shift-Return breaks the line")
            << text << none << false << int(Qt::Key_Return)
            << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << text + QLatin1Char('\n');
        QTest::newRow("Alt-Return sends") << text << none << false << int(Qt::Key_Return)
                                          << Qt::KeyboardModifiers(Qt::AltModifier) << true << text;
        QTest::newRow("Ctrl-Return sends")
            << text << none << false << int(Qt::Key_Return)
            << Qt::KeyboardModifiers(Qt::ControlModifier) << true << text;
        QTest::newRow("Meta-Return sends")
            << text << none << false << int(Qt::Key_Return)
            << Qt::KeyboardModifiers(Qt::MetaModifier) << true << text;
        // While a turn runs, Return does nothing at all: it neither sends, stops the turn nor
        // breaks the line.
        QTest::newRow("Return while a turn runs")
            << text << none << true << int(Qt::Key_Return) << plain << false << text;
        QTest::newRow("Alt-Return, empty")
            << QString() << none << false << int(Qt::Key_Return)
            << Qt::KeyboardModifiers(Qt::AltModifier) << false << QString();
    }

    void returnKey()
    {
        QFETCH(QString, draft);
        QFETCH(Attachments, pending);
        QFETCH(bool, streaming);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, sends);
        QFETCH(QString, after);

        Wired wired;
        wired.set(draft, pending, streaming);
        QSignalSpy sent(&wired.composer, &Composer::sendRequested);
        QSignalSpy stopped(&wired.composer, &Composer::stopRequested);
        QTest::keyClick(wired.editor(), Qt::Key(key), modifiers);
        QCOMPARE(sent.size(), sends ? 1 : 0);
        // Stopping is left to the button, so no key in the rows may ask for it, even while
        // streaming.
        QCOMPARE(stopped.size(), 0);
        QCOMPARE(wired.composer.draft(), after);
    }

    void typedTextIsTheDraft()
    {
        Wired wired;
        QSignalSpy edited(&wired.composer, &Composer::draftEdited);
        QTest::keyClicks(wired.editor(), QStringLiteral("hi"));
        // Each typed character sends draftEdited once, and the signal carries the whole draft, not
        // just the added letter.
        QCOMPARE(edited.size(), 2);
        QCOMPARE(edited.last().first().toString(), QStringLiteral("hi"));
        QVERIFY(wired.button("send")->isEnabled());
        // The draft coming back from the model leaves the cursor alone.
        QTextCursor cursor = wired.editor()->textCursor();
        // Typing left the cursor at 2. Moving it to 1 makes a rewrite of the same text show up,
        // since replacing the whole text would move the cursor away.
        cursor.setPosition(1);
        wired.editor()->setTextCursor(cursor);
        wired.composer.setDraft(QStringLiteral("hi"));
        QCOMPARE(wired.editor()->textCursor().position(), 1);
        QCOMPARE(edited.size(), 2);
        // A different draft from the model is no edit of the user's.
        wired.set(QString(), {}, false);
        // The draft went from "hi" to empty, yet the count stays at 2, so a model that listens for
        // edits is not told of its own change.
        QCOMPARE(edited.size(), 2);
        QVERIFY(!wired.button("send")->isEnabled());
    }

    void sendButton_data()
    {
        QTest::addColumn<bool>("canSend");
        QTest::addColumn<bool>("streaming");
        // This is not the same as canSend: the streaming row may not send, but its button must
        // work because it then stops the turn.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("stops");
        const QString sendTip = QStringLiteral("Send (Return). Shift-Return for a new line");
        QTest::newRow("may send") << true << false << true << QStringLiteral("arrow.up") << sendTip
                                  << Theme::accent() << 1 << 0;
        QTest::newRow("may not send") << false << false << false << QStringLiteral("arrow.up")
                                      << sendTip << QColor(Theme::Colors::surfaceActive) << 0 << 0;
        QTest::newRow("streaming: a red stop button, enabled")
            << false << true << true << QStringLiteral("stop.fill")
            << QStringLiteral("Stop the agent") << QColor(Theme::Colors::danger) << 0 << 1;
    }

    void sendButton()
    {
        QFETCH(bool, canSend);
        QFETCH(bool, streaming);
        QFETCH(bool, enabled);
        QFETCH(QString, symbol);
        QFETCH(QString, toolTip);
        QFETCH(QColor, fill);
        QFETCH(int, sends);
        QFETCH(int, stops);
        Composer composer;
        composer.setCanSend(canSend);
        composer.setStreaming(streaming);
        composer.show();
        auto *send = composer.findChild<CircleButton *>(QStringLiteral("send"));
        QCOMPARE(send->isEnabled(), enabled);
        QCOMPARE(send->symbol(), symbol);
        QCOMPARE(send->toolTip(), toolTip);
        QCOMPARE(send->fill(), fill);
        QSignalSpy sent(&composer, &Composer::sendRequested);
        QSignalSpy stopped(&composer, &Composer::stopRequested);
        // One button serves both signals. A disabled button ignores the click, so the "may not
        // send" row expects 0 and 0.
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(sent.size(), sends);
        QCOMPARE(stopped.size(), stops);
    }

    void attachButton_data()
    {
        QTest::addColumn<bool>("canAttach");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("a script is open") << true << QStringLiteral("Attach a picture or a file")
                                          << QColor(Theme::Colors::textMuted);
        QTest::newRow("no script") << false << QStringLiteral("Open a project to attach a file")
                                   << QColor(Theme::Colors::textSubtle);
    }

    void attachButton()
    {
        QFETCH(bool, canAttach);
        QFETCH(QString, toolTip);
        QFETCH(QColor, ink);
        Composer composer;
        composer.setCanAttach(canAttach);
        composer.show();
        auto *attach = composer.findChild<CircleButton *>(QStringLiteral("attach"));
        QCOMPARE(attach->isEnabled(), canAttach);
        QCOMPARE(attach->toolTip(), toolTip);
        QCOMPARE(attach->ink(), ink);
        QSignalSpy asked(&composer, &Composer::attachRequested);
        QTest::mouseClick(attach, Qt::LeftButton);
        QCOMPARE(asked.size(), canAttach ? 1 : 0);
    }

    void drop_data()
    {
        QTest::addColumn<bool>("canAttach");
        QTest::addColumn<QStringList>("files");
        // URLs that are not local files. They go into the same drop, after the files.
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<bool>("taken");
        const QStringList two {QStringLiteral("sketch.png"), QStringLiteral("notes.txt")};
        const QStringList web {QStringLiteral("https://example.org/gear.png")};
        QTest::newRow("two files") << true << two << QStringList() << true;
        QTest::newRow("no script open") << false << two << QStringList() << false;
        QTest::newRow("no file among the URLs") << true << QStringList() << web << false;
        QTest::newRow("nothing at all") << true << QStringList() << QStringList() << false;
        // One local file is enough for the drop to be taken; the web link is left out of the
        // reported paths.
        QTest::newRow("a file beside a web link") << true << two.mid(0, 1) << web << true;
    }

    void drop()
    {
        QFETCH(bool, canAttach);
        QFETCH(QStringList, files);
        QFETCH(QStringList, others);
        QFETCH(bool, taken);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QStringList paths;
        QList<QUrl> urls;
        for (const QString &name : files) {
            const QString path = folder.filePath(name);
            QFile file(path);
            // The files exist on disk during the drop, and each QFile closes at the end of its
            // loop pass, so its byte is written out before then.
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            paths.append(path);
            urls.append(QUrl::fromLocalFile(path));
        }
        for (const QString &other : others)
            urls.append(QUrl(other));

        Composer composer;
        composer.setCanAttach(canAttach);
        composer.show();
        // The widget accepts drops even when attaching is off, so a refusal has to come from the
        // handling of the drag itself.
        QVERIFY(composer.acceptDrops());
        QSignalSpy dropped(&composer, &Composer::dropped);
        const WidgetTest::Dropped result = WidgetTest::dropUrls(composer, urls);
        QCOMPARE(result.enterAccepted && result.dropAccepted, taken);
        QCOMPARE(dropped.size(), taken ? 1 : 0);
        // The paths must match in order too. A refusal skips this check because first() must not
        // be called on an empty list.
        if (taken)
            QCOMPARE(dropped.first().first().toStringList(), paths);
    }

    void fieldHeight_data()
    {
        QTest::addColumn<int>("lines");
        // The height the field should take, counted in lines: at least 2 and at most 8, so 0 lines
        // show as 2 and 20 as 8.
        QTest::addColumn<int>("shownLines");
        QTest::newRow("empty") << 0 << 2;
        QTest::newRow("one line") << 1 << 2;
        QTest::newRow("two lines") << 2 << 2;
        QTest::newRow("five lines") << 5 << 5;
        QTest::newRow("eight lines") << 8 << 8;
        QTest::newRow("twenty lines") << 20 << 8;
    }

    void fieldHeight()
    {
        QFETCH(int, lines);
        QFETCH(int, shownLines);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text.append(QStringLiteral("line %1").arg(i));
        Composer composer;
        composer.resize(360, 300);
        composer.setDraft(text.join(QLatin1Char('\n')));
        composer.show();
        // The window is waited for and the height is then polled, since the layout may settle only
        // in later events.
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        auto *field = composer.findChild<MessageField *>();
        QCOMPARE(field->editor()->placeholderText(), QStringLiteral("Ask for a change"));
        QTRY_COMPARE(field->height(), field->heightFor(shownLines));
        // Every line fits until there are more than eight; past them the text scrolls.
        const QScrollBar *scroll = field->editor()->verticalScrollBar();
        // Both sides are booleans: with 8 lines the scroll bar has no range and 8 > 8 is false,
        // while with 20 lines both are true.
        QTRY_COMPARE(scroll->maximum() > 0, lines > MessageField::maxLines);
    }

    void fieldGrowsWithTyping()
    {
        Composer composer;
        composer.resize(300, 300);
        composer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        auto *field = composer.findChild<MessageField *>();
        QTest::keyClicks(field->editor(), QStringLiteral("one"));
        // Shift-Return is used because a plain Return does not break the line. Pressed twice, it
        // leaves an empty line between the words, which makes three lines in all.
        QTest::keyClick(field->editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(field->editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(field->editor(), QStringLiteral("three"));
        QTRY_COMPARE(field->height(), field->heightFor(3));
        // A long line wraps at the field's width and grows it too.
        composer.setDraft(QStringList(15, QStringLiteral("word")).join(QLatin1Char(' ')));
        // The draft is 15 words, 74 characters with the spaces, and holds no line break, so only
        // wrapping can make the field taller than two lines.
        QTRY_VERIFY(field->height() > field->heightFor(2));
        // No scroll range means that the height has caught up with the wrapped text and hides none
        // of it.
        QTRY_COMPARE(field->editor()->verticalScrollBar()->maximum(), 0);
        composer.setDraft(QString());
        QTRY_COMPARE(field->height(), field->heightFor(2));
    }

    void chips()
    {
        const QString longName
            = QStringLiteral("a-very-long-drawing-of-the-gear-housing-final-v3.png");
        const AgentAttachment picture = attachment(longName, AgentAttachment::Kind::image);
        const AgentAttachment notes
            = attachment(QStringLiteral("notes.txt"), AgentAttachment::Kind::file);
        Composer composer;
        composer.resize(420, 200);
        composer.show();
        QVERIFY(composer.findChildren<AttachmentChip *>().isEmpty());
        composer.setAttachments({picture, notes});
        // The checks rely on the chips being found in the order of the attachments: chips[0] is
        // the picture and chips[1] the notes.
        const QList<AttachmentChip *> chips = composer.findChildren<AttachmentChip *>();
        QCOMPARE(chips.size(), 2);
        QVERIFY(chips[0]->isVisibleTo(&composer));

        const QString shown = chips[0]->shownName();
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        // The part before the ellipsis must open the real name, and the part after it must close
        // it.
        QVERIFY(longName.startsWith(shown.section(QChar(0x2026), 0, 0)));
        QVERIFY(longName.endsWith(shown.section(QChar(0x2026), 1)));
        // An empty string starts and ends every name, so the two checks above prove nothing unless
        // both parts hold text.
        QVERIFY(!shown.section(QChar(0x2026), 0, 0).isEmpty());
        QVERIFY(!shown.section(QChar(0x2026), 1).isEmpty());
        QVERIFY(QFontMetrics(Theme::Fonts::xs()).horizontalAdvance(shown)
            <= AttachmentChip::maxNameWidth);
        QCOMPARE(chips[1]->shownName(), QStringLiteral("notes.txt"));

        QSignalSpy detached(&composer, &Composer::detachRequested);
        auto *takeBack = chips[1]->findChild<BubbleAction *>();
        QCOMPARE(takeBack->toolTip(), PlainText::toolTip(QStringLiteral("Take it back")));
        QTest::mouseClick(takeBack, Qt::LeftButton);
        QCOMPARE(detached.size(), 1);
        QCOMPARE(detached.first().first().value<AgentAttachment>(), notes);
        QVERIFY(WidgetTest::screenshot(composer, QStringLiteral("composer-chips")));

        // No event loop runs between this call and the check, so the old chips must already be
        // gone from the composer's children when setAttachments returns.
        composer.setAttachments({});
        QVERIFY(composer.findChildren<AttachmentChip *>().isEmpty());
    }

    void focus()
    {
        Composer composer;
        QVERIFY(WidgetTest::activate(composer));
        // Activating the window may already have put the focus somewhere. Clearing it makes sure
        // that focusField is what brings it to the field.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        QVERIFY(!composer.fieldHasFocus());
        auto *field = composer.findChild<MessageField *>();
        // Renders the field and reads one pixel of its top edge, halfway across and so away from
        // the corners. Each call grabs the field anew, which lets QTRY_COMPARE see the repainted
        // colour.
        const auto outline
            = [field] { return field->grab().toImage().pixelColor(field->width() / 2, 0); };
        QCOMPARE(outline(), QColor(Theme::Colors::border));
        composer.focusField();
        QTRY_VERIFY(composer.fieldHasFocus());
        // The field's card is outlined in the focus colour while it has the focus.
        QTRY_COMPARE(outline(), QColor(Theme::Colors::focus));
    }
};

TOLVAN_WIDGET_TEST_MAIN(ComposerTest)
#include "tst_composer.moc"
