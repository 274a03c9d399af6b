/*
 * Checks how the text of a desktop entry becomes a DesktopEntry, and which sentence a refused text
 * gives. Most slots hand bytes straight to DesktopEntry::read with a made-up path and ID, so no
 * file is needed; the last one goes through DesktopEntry::load with real paths. The default locale
 * is shared state that decides displayName, so it is reset after each test.
 */
#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Launch/DesktopEntry.h"

#include <QLocale>

class TestDesktopEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, so a locale set by one row
    // does not reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void readsTheKeysTheLauncherUses()
    {
        // Mixes layouts the reader has to accept: a comment, blank lines, a group line ending in
        // CRLF and spaces around an equals sign. The Name and Exec of the action group at the end
        // must not replace those of the main group.
        const QByteArray text = "# a comment\n"
                                "\n"
                                "[Desktop Entry]\r\n"
                                "Type = Application\n"
                                "Name=Quote\\sTest\n"
                                "Name[de]=Zitat\n"
                                "Name[de_AT]=Zitat AT\n"
                                "Exec=app \"a \\\\\"b\\\\\"\" \\$x %f\n"
                                "TryExec=app\n"
                                "Icon=app-icon\n"
                                "Path=/work dir\n"
                                "MimeType=model/3mf;text/odd\\;name;;model/stl\n"
                                "Terminal=true\n"
                                "\n"
                                "[Desktop Action New]\n"
                                "Name=Other\n"
                                "Exec=other\n";
        const DesktopEntry entry = DesktopEntry::read(text, "/apps/t.desktop", "t.desktop");
        QCOMPARE(entry.id, QStringLiteral("t.desktop"));
        QCOMPARE(entry.path, QStringLiteral("/apps/t.desktop"));
        QCOMPARE(entry.name, QStringLiteral("Quote Test"));
        // The text also holds German names, so this needs a default locale that is not German.
        QCOMPARE(entry.displayName, QStringLiteral("Quote Test"));
        // Only the file's own escapes are undone here: a double backslash becomes one, while the
        // backslash before the dollar sign stays. The quotes are kept too, because DesktopExec
        // splits the line later.
        QCOMPARE(entry.exec, QStringLiteral("app \"a \\\"b\\\"\" \\$x %f"));
        QCOMPARE(entry.tryExec, QStringLiteral("app"));
        QCOMPARE(entry.icon, QStringLiteral("app-icon"));
        QCOMPARE(entry.workingDirectory, QStringLiteral("/work dir"));
        // An escaped semicolon belongs to the type, and the empty item between two semicolons is
        // dropped, which leaves three types.
        QCOMPARE(entry.mimeTypes, (QStringList {"model/3mf", "text/odd;name", "model/stl"}));
        QVERIFY(entry.terminal);
        QVERIFY(!entry.hidden);
    }

    void namesFollowTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::newRow("country first") << "de_AT"
                                       << "Zitat AT";
        // There is no Name[de_DE], so the country is dropped and Name[de] is used; fr_FR matches
        // neither and falls back to Name.
        QTest::newRow("language next") << "de_DE"
                                       << "Zitat";
        QTest::newRow("plain name last") << "fr_FR"
                                         << "Plain";
    }

    void namesFollowTheUsersLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        // Set before read, which takes no locale argument and returns displayName already chosen.
        QLocale::setDefault(QLocale(locale));
        const DesktopEntry entry = DesktopEntry::read("[Desktop Entry]\nType=Application\n"
                                                      "Name=Plain\nName[de]=Zitat\n"
                                                      "Name[de_AT]=Zitat AT\nExec=app\n",
            "/a.desktop", "a.desktop");
        QCOMPARE(entry.displayName, name);
        QCOMPARE(entry.name, QStringLiteral("Plain"));
    }

    void laterKeysReplaceEarlierOnes()
    {
        // A repeated group continues the first one: Type and Name still come from the first, or
        // read would refuse the text, and only Exec changes to "two".
        const DesktopEntry entry = DesktopEntry::read(
            "[Desktop Entry]\nType=Application\nName=A\nExec=one\n[Desktop Entry]\nExec=two\n",
            "/a.desktop", "a.desktop");
        QCOMPARE(entry.exec, QStringLiteral("two"));
    }

    void aHiddenEntryNeedsNothingElse()
    {
        // Without Hidden=true this text would be refused for having no name. Accepting it lets a
        // short file in the home folder mask a system entry with the same ID.
        const DesktopEntry entry = DesktopEntry::read(
            "[Desktop Entry]\nType=Application\nHidden=true\n", "/a.desktop", "a.desktop");
        QVERIFY(entry.hidden);
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        // The entry is complete apart from its last line, so that line alone causes the refusal.
        QTest::newRow("a stray line") << QByteArray("[Desktop Entry]\nType=Application\nName=A\n"
                                                    "Exec=a\njunk\n")
                                      << "It is not a desktop entry file.";
        QTest::newRow("a key before any group")
            << QByteArray("Name=A\n[Desktop Entry]\n") << "It is not a desktop entry file.";
        QTest::newRow("an unclosed group")
            << QByteArray("[Desktop Entry\n") << "It is not a desktop entry file.";
        // A Type in another group does not count.
        QTest::newRow("no entry group")
            << QByteArray("[Other]\nType=Application\n") << "It has no [Desktop Entry] group.";
        // Exec is missing here as well, so the expected reason also fixes that the type is checked
        // before the command line.
        QTest::newRow("a link") << QByteArray("[Desktop Entry]\nType=Link\nName=A\nURL=x\n")
                                << "It does not describe an application.";
        QTest::newRow("no type") << QByteArray("[Desktop Entry]\nName=A\nExec=a\n")
                                 << "It does not describe an application.";
        QTest::newRow("no name") << QByteArray("[Desktop Entry]\nType=Application\nExec=a\n")
                                 << "It has no name.";
        // An Exec of one blank counts as no command line.
        QTest::newRow("no command line")
            << QByteArray("[Desktop Entry]\nType=Application\nName=A\nExec= \n")
            << "It has no command line.";
        // Empty text has no malformed line, so the reason is the missing group and not a bad file.
        QTest::newRow("empty") << QByteArray() << "It has no [Desktop Entry] group.";
    }

    void refuses()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        // The sentence names the path that was passed in, so the ID can stay empty.
        QCOMPARE(TestErrors::failureOf([&] { DesktopEntry::read(text, "/x/a.desktop", {}); }),
            QStringLiteral("Cannot use the application entry “/x/a.desktop”. ") + reason);
    }

    void loadsOnlyRegularFiles()
    {
        QTemporaryDir folder;
        // Opening a FIFO for reading normally waits for a writer, and none comes here, so load has
        // to refuse it without waiting or the test would hang.
        const QString fifo = folder.filePath(QStringLiteral("pipe.desktop"));
        QVERIFY(TestFiles::makeFifo(fifo));
        QVERIFY(TestErrors::failureOf([&] {
            DesktopEntry::load(fifo, {});
        }).startsWith(QStringLiteral("Cannot use the application entry “") + fifo));
        const QString missing = folder.filePath(QStringLiteral("none.desktop"));
        // Only the start of the sentence is compared, which leaves the wording of the reason open.
        QVERIFY(TestErrors::failureOf([&] {
            DesktopEntry::load(missing, {});
        }).startsWith(QStringLiteral("Cannot use the application entry “") + missing));
    }
};

TOLVAN_TEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
