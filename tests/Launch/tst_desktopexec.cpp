/*
 * Checks how DesktopExec::arguments turns an entry's Exec line and one file path into a program
 * and its arguments, and which sentence a bad line gives. The rows build their entries in memory
 * through entry(), so each Exec string is what the splitter receives, with the file's own escapes
 * already undone. Only the last slot loads an entry from disk, which takes it through reading and
 * splitting together.
 */
#include "TestErrors.h"
#include "TolvanTest.h"

#include "WexaCore/Launch/DesktopEntry.h"
#include "WexaCore/Launch/DesktopExec.h"

namespace {

// The space shows mistakes: the path has to stay one argument, and it has to become %20 in the
// URL.
const QString file = QStringLiteral("/models/part one.3mf");

// Fills the fields the codes draw on: the names for %c, path for %k and icon for %i. Both names
// are equal, so these tests do not tell which of them is used.
DesktopEntry entry(const QString &exec, const QString &icon)
{
    DesktopEntry entry;
    entry.id = QStringLiteral("test.desktop");
    entry.path = QStringLiteral("/apps/test.desktop");
    entry.name = QStringLiteral("Test App");
    entry.displayName = QStringLiteral("Test App");
    entry.exec = exec;
    entry.icon = icon;
    return entry;
}

} // namespace

class TestDesktopExec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void expands_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QStringList>("arguments");
        const QString path = file;
        const QString url = QStringLiteral("file:///models/part%20one.3mf");
        QTest::newRow("%f is the path, one argument") << "app %f"
                                                      << "" << QStringList {"app", path};
        // %F can stand for several files, but with one file it gives one argument, just like %f.
        QTest::newRow("%F is the path") << "app --open %F"
                                        << "" << QStringList {"app", "--open", path};
        QTest::newRow("%u is the file URL") << "app %u"
                                            << "" << QStringList {"app", url};
        QTest::newRow("%U is the file URL") << "app %U"
                                            << "" << QStringList {"app", url};
        // A line with no file code still opens the file, as the path is added as the last
        // argument.
        QTest::newRow("no file code appends the path")
            << "app --new-window"
            << "" << QStringList {"app", "--new-window", path};
        QTest::newRow("%i with an icon is two arguments")
            << "app %i %f"
            << "slicer" << QStringList {"app", "--icon", "slicer", path};
        // With no icon, both "--icon" and its value are left out, so no empty argument remains.
        QTest::newRow("%i without an icon is none") << "app %i %f"
                                                    << "" << QStringList {"app", path};
        QTest::newRow("%c is the name, %k the entry's path")
            << "app --name %c --entry %k %f"
            << ""
            << QStringList {"app", "--name", "Test App", "--entry", "/apps/test.desktop", path};
        QTest::newRow("%% is a percent sign") << "app 100%% %f"
                                              << "" << QStringList {"app", "100%", path};
        // A word made only of codes that give nothing disappears, while in the next row "--at=%d"
        // keeps its text and becomes "--at=".
        QTest::newRow("deprecated codes give nothing") << "app %d %D %n %N %v %m %f"
                                                       << "" << QStringList {"app", path};
        QTest::newRow("a code inside a word")
            << "app --file=%f --at=%d"
            << "" << QStringList {"app", "--file=" + path, "--at="};
        QTest::newRow("double quotes keep spaces")
            << "\"/opt/my app/run\" \"a  b\" %f"
            << "" << QStringList {"/opt/my app/run", "a  b", path};
        // A backslash escapes the double quote, dollar sign, backslash and backtick here. $HOME
        // reaches the program as plain text, since no shell expands it.
        QTest::newRow("escapes inside double quotes")
            << "app \"say \\\"hi\\\" \\$HOME \\\\ \\`x\\`\" %f"
            << "" << QStringList {"app", "say \"hi\" $HOME \\ `x`", path};
        // The backslash and the n both stay, so no line break is made.
        QTest::newRow("other backslashes inside double quotes stay")
            << "app \"a\\nb\" %f"
            << "" << QStringList {"app", "a\\nb", path};
        // The inner double quotes and $0 pass through unchanged; sh then takes the path that
        // follows as $0.
        QTest::newRow("single quotes are literal")
            << "sh -c 'echo \"$0\"' %f"
            << "" << QStringList {"sh", "-c", "echo \"$0\"", path};
        QTest::newRow("a backslash outside quotes escapes")
            << "app a\\ b %f"
            << "" << QStringList {"app", "a b", path};
        QTest::newRow("runs of blanks and tabs") << "app \t  --x   %f  "
                                                 << "" << QStringList {"app", "--x", path};
        // Quotes make an argument even with nothing between them, whereas the runs of blanks in
        // the row above make none.
        QTest::newRow("an empty quoted argument stays") << "app \"\" %f"
                                                        << "" << QStringList {"app", "", path};
        // The @@ markers are ordinary words here and are passed on around the path.
        QTest::newRow("Flatpak's file forwarding")
            << "/usr/bin/flatpak run --file-forwarding org.x.App @@ %F @@"
            << ""
            << QStringList {
                   "/usr/bin/flatpak", "run", "--file-forwarding", "org.x.App", "@@", path, "@@"};
    }

    void expands()
    {
        QFETCH(QString, exec);
        QFETCH(QString, icon);
        QFETCH(QStringList, arguments);
        QCOMPARE(DesktopExec::arguments(entry(exec, icon), file), arguments);
    }

    void pathsKeepEveryCharacter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("quotes and a dollar") << "/m/a \"b\" 'c' $HOME.3mf";
        // Expanding codes again after the path is put in would replace the %f and %u in this file
        // name.
        QTest::newRow("percent codes") << "/m/100%f %u.stl";
        QTest::newRow("backslashes and a line break") << "/m/a\\ b\nc.stl";
    }

    void pathsKeepEveryCharacter()
    {
        QFETCH(QString, path);
        // Tries both ways the path can get in: through %f, and appended when the line has no file
        // code.
        QCOMPARE(DesktopExec::arguments(entry("app %f", {}), path), (QStringList {"app", path}));
        QCOMPARE(DesktopExec::arguments(entry("app", {}), path), (QStringList {"app", path}));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QString>("sentence");
        const QString start = QStringLiteral("Cannot start “Test App”. Its command line ");
        QTest::newRow("unknown code") << "app %x" << start + "has the unknown field code %x.";
        // The limit covers the file codes together, so one %f and one %u are already too many.
        QTest::newRow("two file codes")
            << "app %f %u" << start + "has more than one file field code.";
        // %F may stand for several arguments and %i for two, so each has to be a word of its own,
        // while %f may sit inside one, as in "--file=%f".
        QTest::newRow("%F inside a word")
            << "app --all=%F" << start + "has %F inside a longer argument.";
        QTest::newRow("%i inside a word")
            << "app -%i" << start + "has %i inside a longer argument.";
        QTest::newRow("lone percent at the end") << "app 100%" << start + "has a lone “%”.";
        // A percent sign before a blank is reported as lone, not as an unknown code.
        QTest::newRow("lone percent inside the line") << "app 100% %f" << start + "has a lone “%”.";
        QTest::newRow("unclosed double quote")
            << "app \"abc" << start + "has an unclosed double quote.";
        QTest::newRow("unclosed single quote")
            << "app 'abc" << start + "has an unclosed single quote.";
        QTest::newRow("trailing backslash") << "app \\" << start + "ends in a lone backslash.";
        // Expanding this would make the file itself the program to start.
        QTest::newRow("the file as the program")
            << "%f" << start + "does not start with a program.";
        QTest::newRow("blank") << "  \t" << start + "does not start with a program.";
        // The quotes do give a first word, but an empty one, so checking that there is a word is
        // not enough.
        QTest::newRow("an empty program") << "\"\" %f" << start + "does not start with a program.";
    }

    void refuses()
    {
        QFETCH(QString, exec);
        QFETCH(QString, sentence);
        QCOMPARE(TestErrors::failureOf([&] { DesktopExec::arguments(entry(exec, {}), file); }),
            sentence);
    }

    // Found by the fuzzer: quotes that close at once make an empty program, which must not
    // start anything, let alone the file.
    void anEntryWithAnEmptyProgramIsRefused()
    {
        const QString path
            = QStringLiteral(TOLVAN_FIXTURES "/Launch/desktop-exec-empty-program.desktop");
        // Loading has to succeed: the entry is well formed, and the refusal expected below comes
        // from DesktopExec::arguments.
        const DesktopEntry entry = DesktopEntry::load(path, {});
        QCOMPARE(TestErrors::failureOf([&] { DesktopExec::arguments(entry, file); }),
            QStringLiteral("Cannot start “Flat”. Its command line does not start with a program."));
    }
};

TOLVAN_TEST_MAIN(TestDesktopExec)
#include "tst_desktopexec.moc"
