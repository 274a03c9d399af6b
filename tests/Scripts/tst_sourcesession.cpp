/*
 * Checks an editing session, which wraps a script buffer and adds two things: whether the current
 * text was staged by the agent, and a conflict waiting for the user's answer. Text comes in by
 * three ways, the user's edits, the agent's staging and new text from disk, and the tests pin
 * which may replace which. A disk change is adopted when nothing is unsaved and becomes a conflict
 * otherwise; resolving it makes the disk text the saved one, after which a save can follow. Most
 * tests pass the disk text in as a string, and the last two save for real.
 */
#include "TolvanTest.h"

#include "ScadTestSupport.h"

#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Scripts/SourceSession.h"

#include <QTemporaryDir>

using namespace ScadTestSupport;
using LineEnding = SourceBuffer::LineEnding;
using Remote = SourceSession::Remote;

namespace QTest {
// Lets QCOMPARE print the two values when they differ. QtTest frees the result with delete[],
// which is why it is made with qstrdup.
template <> char *toString(const Remote &remote)
{
    QString text;
    QDebug(&text) << remote;
    return qstrdup(qPrintable(text));
}
} // namespace QTest

namespace {

// Nothing needs to exist at this path, since the tests that use it never save.
const QString path = QStringLiteral("/library/Gear/src/main.scad");

SourceSession session(const QString &diskText)
{
    return SourceSession(SourceBuffer(path, diskText));
}

// Splitting a diff lets a test look for a whole line, its leading sign included. Searching the
// joined text would also match parts of longer lines.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

} // namespace

class SourceSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The agent may stage over a text with no unsaved changes or over what it staged itself, but
    // not over the user's edits. The steps build on each other, so their order matters.
    void agentStagesOnlyOverItsOwnText()
    {
        SourceSession s = session(QStringLiteral("a\n"));
        // Staging the very text that is saved is accepted and sets the flag, even though the
        // session is not dirty afterwards.
        QVERIFY(s.stage(QStringLiteral("a\n")));
        QVERIFY(s.stagedByAgent);
        QVERIFY(s.stage(QStringLiteral("agent 1\n")));
        QVERIFY(s.stage(QStringLiteral("agent 2\n")));
        QCOMPARE(s.buffer.text, QStringLiteral("agent 2\n"));

        // Any edit by the user takes the text away from the agent: the flag falls, and the next
        // staging returns false and changes nothing.
        s.edit(QStringLiteral("user\n"));
        QVERIFY(!s.stagedByAgent);
        QVERIFY(!s.stage(QStringLiteral("agent 3\n")));
        QCOMPARE(s.buffer.text, QStringLiteral("user\n"));

        // Going back to the saved text leaves no user edits to protect, so the agent may stage
        // again.
        s.revert();
        QCOMPARE(s.buffer.text, QStringLiteral("a\n"));
        QVERIFY(!s.isDirty());
        QVERIFY(s.stage(QStringLiteral("agent 4\n")));
    }

    // Positions refer to a text of 18 characters: the first LF is at 8, the second line starts at
    // 9 and the last LF is at 17.
    void rangeEdits_data()
    {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a key typed inside a line")
            << qsizetype(15) << qsizetype(0) << QStringLiteral("0")
            << QStringLiteral("cube(1);\ncube(20);\n");
        QTest::newRow("a line break typed") << qsizetype(8) << qsizetype(0) << QStringLiteral("\n")
                                            << QStringLiteral("cube(1);\n\ncube(2);\n");
        // The ten characters from 5 to 14 run from the 1 on the first line to the 2 on the second,
        // with the LF among them. What is left on both sides joins into one line.
        QTest::newRow("a selection over a line break replaced")
            << qsizetype(5) << qsizetype(10) << QStringLiteral("3") << QStringLiteral("cube(3);\n");
        QTest::newRow("the first character deleted")
            << qsizetype(0) << qsizetype(1) << QString() << QStringLiteral("ube(1);\ncube(2);\n");
        QTest::newRow("text added at the end")
            << qsizetype(18) << qsizetype(0) << QStringLiteral("sphere(1);\n")
            << QStringLiteral("cube(1);\ncube(2);\nsphere(1);\n");
        // Only two characters remain from position 16, the semicolon and the LF. Both are removed,
        // and the rest of the 40 is ignored.
        QTest::newRow("a range past the end is clamped to the text")
            << qsizetype(16) << qsizetype(40) << QStringLiteral("; // two\n")
            << QStringLiteral("cube(1);\ncube(2); // two\n");
    }
    void rangeEdits()
    {
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, removed);
        QFETCH(QString, inserted);
        QFETCH(QString, expected);
        SourceSession s = session(QStringLiteral("cube(1);\ncube(2);\n"));
        // Staging the unchanged text only sets the flag, so that the test can see the range edit
        // clear it.
        QVERIFY(s.stage(QStringLiteral("cube(1);\ncube(2);\n")));
        // Qt strings share their storage until one is written to. An edit made in place must first
        // detach, or this copy would change along with the session.
        const SourceSession before = s;
        s.edit(position, removed, inserted);
        QCOMPARE(s.buffer.text, expected);
        QVERIFY(!s.stagedByAgent);
        QVERIFY(s.isDirty());
        // A copy made before keeps its own text.
        QCOMPARE(before.buffer.text, QStringLiteral("cube(1);\ncube(2);\n"));
        QCOMPARE(before.buffer.saved, QStringLiteral("cube(1);\ncube(2);\n"));
    }

    // The first two columns choose the starting state, and the others are the disk text and what
    // the session looks like after hearing of it.
    void remoteChanges_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("staged");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<bool>("conflicts");
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineEnding>("lineEnding");
        QTest::addColumn<bool>("stagedAfter");
        // The session was opened on "a\nb\n" (LF).
        QTest::newRow("clean, same text in CR LF")
            << false << false << QStringLiteral("a\r\nb\r\n") << false << QStringLiteral("a\nb\n")
            << LineEnding::lf << false;
        // The text is folded to LF on adoption, and the buffer takes over the CR LF of the new
        // file, so a later save writes that ending.
        QTest::newRow("clean, new text adopted")
            << false << false << QStringLiteral("c\r\nd\r\n") << false << QStringLiteral("c\nd\n")
            << LineEnding::crlf << false;
        // The flag is set but nothing differs from the saved text, so there is nothing to protect.
        // The disk text is adopted, and the flag falls because the text is no longer the agent's.
        QTest::newRow("staged text equal to saved behaves as clean")
            << false << true << QStringLiteral("c\n") << false << QStringLiteral("c\n")
            << LineEnding::lf << false;
        QTest::newRow("user edits, disk unchanged")
            << true << false << QStringLiteral("a\nb\n") << false << QStringLiteral("edited\n")
            << LineEnding::lf << false;
        QTest::newRow("user edits, disk changed")
            << true << false << QStringLiteral("c\n") << true << QStringLiteral("edited\n")
            << LineEnding::lf << false;
        // Text staged by the agent is unsaved work like the user's and also leads to a conflict.
        // The flag stays up because the agent's text is still in the buffer.
        QTest::newRow("agent staged, disk changed keeps the flag")
            << true << true << QStringLiteral("c\n") << true << QStringLiteral("edited\n")
            << LineEnding::lf << true;
    }

    void remoteChanges()
    {
        QFETCH(bool, edited);
        QFETCH(bool, staged);
        QFETCH(QString, disk);
        QFETCH(bool, conflicts);
        QFETCH(QString, text);
        QFETCH(LineEnding, lineEnding);
        QFETCH(bool, stagedAfter);
        SourceSession s = session(QStringLiteral("a\nb\n"));
        // A staged session gets its text from the agent even when the row also says edited. The
        // user's edit is used only when nothing is staged, as it would clear the flag.
        if (staged)
            QVERIFY(s.stage(edited ? QStringLiteral("edited\n") : QStringLiteral("a\nb\n")));
        else if (edited)
            s.edit(QStringLiteral("edited\n"));

        const Remote remote = s.remote(disk);
        QCOMPARE(std::holds_alternative<SourceConflict>(remote.value), conflicts);
        // The conflict is returned and also kept in the session, and the two have to agree.
        QCOMPARE(s.conflict.has_value(), conflicts);
        QCOMPARE(s.buffer.text, text);
        QCOMPARE(s.buffer.lineEnding, lineEnding);
        QCOMPARE(s.stagedByAgent, stagedAfter);
        if (conflicts) {
            // The saved text stays at the version both sides started from until the user answers.
            // It is the base of the comparison.
            QCOMPARE(s.buffer.saved, QStringLiteral("a\nb\n"));
            // A pending conflict is answered again; further disk texts wait for the user.
            const SourceSession pending = s;
            // The answer still holds the first disk text, "c\n", and "later\n" leaves no trace in
            // the session.
            QCOMPARE(s.remote(QStringLiteral("later\n")), remote);
            QCOMPARE(s, pending);
        }
    }

    void resolve_data()
    {
        QTest::addColumn<SourceAnswer>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("take theirs") << SourceAnswer::takeTheirs << QStringLiteral("theirs\n");
        QTest::newRow("keep mine") << SourceAnswer::keepMine << QStringLiteral("mine\n");
    }

    // Either answer accepts that the file now holds the other text: it becomes the saved text,
    // folded to LF, and its CR LF becomes the buffer's line ending. The answer decides only which
    // text stays in the editor.
    void resolve()
    {
        QFETCH(SourceAnswer, answer);
        QFETCH(QString, text);
        SourceSession s = session(QStringLiteral("base\n"));
        QVERIFY(s.stage(QStringLiteral("mine\n")));
        (void)s.remote(QStringLiteral("theirs\r\n"));
        s.resolve(answer);
        QVERIFY(!s.conflict);
        // The flag falls with both answers, even though the text kept as "mine" was staged by the
        // agent.
        QVERIFY(!s.stagedByAgent);
        QCOMPARE(s.buffer.lineEnding, LineEnding::crlf);
        QCOMPARE(s.buffer.saved, QStringLiteral("theirs\n"));
        QCOMPARE(s.buffer.text, text);
        // Keeping one's own text leaves it unsaved against the new disk text, so it reaches the
        // file only with a save.
        QCOMPARE(s.isDirty(), answer == SourceAnswer::keepMine);
    }

    // An answer without a question must do nothing. There is no other text to take, and the
    // agent's staged text and flag have to survive.
    void resolveWithoutConflictChangesNothing()
    {
        SourceSession s = session(QStringLiteral("a\n"));
        QVERIFY(s.stage(QStringLiteral("agent\n")));
        const SourceSession before = s;
        s.resolve(SourceAnswer::takeTheirs);
        QCOMPARE(s, before);
    }

    // Another program rewrites the open script while the user has unsaved edits: the watcher's
    // reading of the file meets the session, the conflict shows what each side changed, and
    // keeping the edits writes them over the other program's text in its line ending.
    void diskChangeConflictOnRealFiles()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("main.scad"));
        // Opened with CR LF and later rewritten with LF, so the final save shows which of the two
        // endings wins.
        QVERIFY(TestFiles::write(script, "width = 10;\r\ncube(width);\r\necho(width);\r\n"));
        SourceSession s(SourceBuffer(script, SourceFile::read(script, SourceFile::limit)));
        s.edit(QStringLiteral("width = 10;\nsphere(width);\necho(width);\n"));

        QVERIFY(TestFiles::write(script, "width = 12;\ncube(width);\necho(width);\n"));
        const Remote remote = s.remote(SourceFile::read(script, SourceFile::limit));
        QVERIFY(std::holds_alternative<SourceConflict>(remote.value));
        const SourceConflict conflict = *s.conflict;
        QCOMPARE(std::get<SourceConflict>(remote.value), conflict);
        QCOMPARE(conflict.id(), script);
        // All three texts are in LF, so the diffs show changed lines only and not every line
        // because of its ending.
        QCOMPARE(conflict.base, QStringLiteral("width = 10;\ncube(width);\necho(width);\n"));
        QCOMPARE(conflict.mine, QStringLiteral("width = 10;\nsphere(width);\necho(width);\n"));
        QCOMPARE(conflict.theirs, QStringLiteral("width = 12;\ncube(width);\necho(width);\n"));
        QCOMPARE(conflict.diskLineEnding, LineEnding::lf);

        // This diff goes from the base to the disk text, so it shows what the other program did.
        // The user's sphere must not turn up in it.
        const QStringList disk = lines(conflict.diskDiff());
        QVERIFY2(disk.contains(QStringLiteral("-width = 10;")), qPrintable(conflict.diskDiff()));
        QVERIFY(disk.contains(QStringLiteral("+width = 12;")));
        QVERIFY(disk.contains(QStringLiteral(" cube(width);")));
        QVERIFY(!conflict.diskDiff().contains(QStringLiteral("sphere")));
        // This one goes from the disk text to the user's, so it shows what keeping the edits would
        // do to the file. That is why the other program's width of 12 appears as a removed line.
        const QStringList mine = lines(conflict.mineDiff());
        QVERIFY2(mine.contains(QStringLiteral("-cube(width);")), qPrintable(conflict.mineDiff()));
        QVERIFY(mine.contains(QStringLiteral("+sphere(width);")));
        QVERIFY(mine.contains(QStringLiteral("-width = 12;")));

        // The answer has to come before the save: it makes the LF text on disk the saved one, and
        // the save then writes LF although the script was opened with CR LF.
        s.resolve(SourceAnswer::keepMine);
        s.save(SourceFile::limit);
        QCOMPARE(
            TestFiles::read(script), QByteArray("width = 10;\nsphere(width);\necho(width);\n"));
        QVERIFY(!s.isDirty());
        // A session that reads back its own save must see no change, or each save would look like
        // one made by another program.
        QCOMPARE(s.remote(SourceFile::read(script, SourceFile::limit)).value,
            Remote {Remote::Unchanged {}}.value);
    }

    // The folder "gone" is never created, so the save has to throw. Afterwards the session equals
    // the copy made before it: the agent's text is still unsaved and still marked as the agent's.
    void failedSaveKeepsTheAgentsFlag()
    {
        QTemporaryDir dir;
        SourceSession s(
            SourceBuffer(dir.filePath(QStringLiteral("gone/main.scad")), QStringLiteral("a\n")));
        QVERIFY(s.stage(QStringLiteral("agent\n")));
        const SourceSession before = s;
        QVERIFY_THROWS_EXCEPTION(SourceBuffer::Failure, s.save(SourceFile::limit));
        QCOMPARE(s, before);
    }
};

TOLVAN_TEST_MAIN(SourceSessionTest)
#include "tst_sourcesession.moc"
