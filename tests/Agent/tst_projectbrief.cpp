/*
 * Builds small folders on disk and compares the text ProjectBrief makes of them with exact
 * expected strings. A test creates its own temporary directory, fills it through populate or
 * TestFiles, then asks for the whole brief or calls listing, scripts or notes directly. Many
 * checks look at the end of the brief, which works because the other optional parts are left out
 * and the part under test comes last. Most expected lengths come from the caps in ProjectBrief, so
 * those tests follow a changed cap. Data methods supply the rows for the test of the same name.
 */
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/ProjectBrief.h"
#include "WexaCore/Scripts/SourceFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString path(const QTemporaryDir &dir, const QString &relative)
{
    return dir.path() + QLatin1Char('/') + relative;
}

// Makes every file named (a name ending in "/" is a folder), with a line of text in each.
void populate(const QTemporaryDir &dir, const QStringList &names)
{
    // Parents are not made here for plain files: names such as P/src/main.scad rely on
    // TestFiles::write to create the folders. The line written declares one parameter with a
    // range, so any script made this way gives the brief a parameters section. A failed QVERIFY
    // marks the test as failed but returns only from this helper.
    for (const QString &name : names) {
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(path(dir, name)));
        else
            QVERIFY(TestFiles::write(path(dir, name), "x = 1; // [0:2]\n"));
    }
}

// The quiet form of the call: no values on screen, no build, no printer and no unsaved text.
// Whatever the brief then holds comes from the disk, plus the lock warning when editingAllowed is
// false.
QString brief(const QString &script, bool editingAllowed = true)
{
    return ProjectBrief::of(script, {}, std::nullopt, std::nullopt, false, editingAllowed);
}

QString repeated(const QString &unit, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

// Matches the start of any third-level heading, the parameters one included. A test that searches
// for the notes with it needs a script without parameters.
const QString notesHeading = QStringLiteral("\n### ");

} // namespace

// The brief on real folders: listings, scripts, parameters, builds, warnings and notes.
class ProjectBriefTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingOpen()
    {
        // Without a script the brief is empty, even though values, a build, a printer, unsaved
        // text and a lock are all passed in.
        QCOMPARE(ProjectBrief::of(std::nullopt, {{"x", ParamValue::number(1)}}, Run {},
                     QStringLiteral("Mini"), true, false),
            QString());
    }

    // Every part of the brief, in order, for a project with notes.
    void wholeProject()
    {
        QTemporaryDir dir;
        const QString project = path(dir, QStringLiteral("Box"));
        const QString script = project + QStringLiteral("/src/main.scad");
        QVERIFY(TestFiles::write(script,
            "// Outer width (mm)\nwidth = 40; // [10:100]\n// Lid on top\nlid = true;\n"
            "module box() { cube(width); }\n"));
        QVERIFY(TestFiles::write(project + QStringLiteral("/src/lid.scad"), "h = 2;\n"));
        QVERIFY(TestFiles::write(project + QStringLiteral("/README.md"), "Read me\n"));
        QVERIFY(TestFiles::write(project + QStringLiteral("/AGENTS.md"), "Print in PETG.\n"));
        // A hidden folder; the expected Files line leaves it out.
        QVERIFY(TestFiles::write(project + QStringLiteral("/.git/HEAD"), "ref\n"));

        Run run;
        // The brief shows minutes and drops the 40 seconds. The numbers below are rounded to one
        // decimal: 3.24 becomes 3.2 and 10.04 becomes 10.0.
        run.date = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 40));
        run.duration = 3.24;
        run.size = {40, 20, 10.04};
        run.triangleCount = 12480;
        run.preview = true;
        // Only width has a value on screen, so it shows 55 in place of the 40 in the script. lid
        // has none and shows its default, true, as "on".
        const QString text = ProjectBrief::of(script, {{"width", ParamValue::number(55)}}, run,
            QStringLiteral("Prusa MK4"), true, false);
        const QString expected = QStringLiteral("## The project folder\n\nFolder: ") + project
            + QStringLiteral(
                "\nFiles: AGENTS.md, README.md, src/\n"
                "Scripts in src/: main.scad (open), lid.scad\n"
                "\n### Parameters, with the value on screen now\n"
                "- `width` = 55 mm \u2014 Outer width (mm) (10 to 100)\n"
                "- `lid` = on \u2014 Lid on top (on or off)\n"
                "\nLast build: 2025-03-14 09:26, 3.2 s, 40.0 \u00D7 20.0 \u00D7 10.0 mm, 12480 "
                "triangles (preview resolution)\n"
                "\nPrinter: Prusa MK4\n"
                "\nThe editor has unsaved text. A build reads the file on disk, not the pane.\n"
                "\n`src/main.scad` is read only: the user locked it, and the values above are "
                "theirs to change, not the text. To change geometry, STOP and ask the user what "
                "they want: unlock it with the lock switch on the stage, or start a new project. "
                "Never call `create_project` or `duplicate_project` on your own while it is "
                "locked; they refuse. `write_file` on it asks them first.\n\n"
                "\n### AGENTS.md\n\nPrint in PETG.\n\n");
        // The full text is compared, so the order of the parts and the blank lines between them
        // are fixed here. The notes end in two line breaks: one is the file's own, the other is
        // added by the brief.
        QCOMPARE(text, expected);
    }

    // A loose script lies in a folder of the user's: only the scripts beside it are named, and
    // no notes file there is read.
    void looseScript()
    {
        QTemporaryDir dir;
        // gear.scad lies directly in the folder, which makes it loose even with a src folder
        // beside it. more.scad/ is a folder with a script's ending, and .hidden.scad is a script
        // with a hidden name; neither may be listed.
        populate(dir,
            {"gear.scad", "Bracket.SCAD", "tax-return.pdf", "notes.txt", "photos/", "more.scad/",
                "src/inner.scad", ".hidden.scad"});
        QVERIFY(TestFiles::write(path(dir, "AGENTS.md"), "secret instructions\n"));
        QVERIFY(TestFiles::write(path(dir, "CLAUDE.md"), "other secret\n"));
        const QString text = brief(path(dir, "gear.scad"));
        // The line breaks on both sides make this the complete list. Bracket.SCAD shows that the
        // extension matches in either case and that the name is printed as it stands on disk.
        QVERIFY2(
            text.contains(QStringLiteral("\nFiles: Bracket.SCAD, gear.scad\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Folder: ") + dir.path() + QLatin1Char('\n')),
            qPrintable(text));
        // The word "secret" stands in both notes files, so its absence shows that neither text was
        // taken in.
        for (const char *absent : {"Scripts in src/", "###  AGENTS.md", "secret", "CLAUDE",
                 "tax-return", "notes.txt", "photos", "inner.scad", "hidden"})
            QVERIFY2(!text.contains(QString::fromLatin1(absent)), absent);
    }

    // Scripts in src or dist are named relative to the project folder, which is the parent of
    // those two. A loose script goes by its file name alone.
    void lockWarning_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("named");
        QTest::newRow("main of a project") << "P/src/main.scad"
                                           << "src/main.scad";
        QTest::newRow("other script of a project") << "P/src/lid.scad"
                                                   << "src/lid.scad";
        QTest::newRow("flattened variant") << "P/dist/lid_wexa.scad"
                                           << "dist/lid_wexa.scad";
        QTest::newRow("loose script") << "Desktop/gear.scad"
                                      << "gear.scad";
    }

    void lockWarning()
    {
        QFETCH(QString, script);
        QFETCH(QString, named);
        QTemporaryDir dir;
        populate(dir, {script});
        // The backtick directly before the name rules out a longer path, such as Desktop/gear.scad
        // for the loose script.
        const QString warning = QStringLiteral("\n`") + named + QStringLiteral("` is read only");
        QVERIFY2(brief(path(dir, script), false).contains(warning), qPrintable(warning));
        QVERIFY(!brief(path(dir, script), true).contains(QStringLiteral("read only")));
        // The warning has to name the open script and not assume main.scad. The check can cover
        // the whole brief because these rows put no main.scad on disk that a listing could
        // mention.
        if (named != u"src/main.scad")
            QVERIFY(!brief(path(dir, script), false).contains(QStringLiteral("main.scad")));
    }

    void parameterLine_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<ParamValues>("values");
        QTest::addColumn<QString>("line");
        // Rows with no values show the default written in the script.
        const ParamValues none;
        QTest::newRow("slider, no unit stated")
            << QByteArray("// Outer width\nwidth = 40; // [10:100]\n") << none
            << "- `width` = 40 \u2014 Outer width (10 to 100)";
        // The middle number of the range is the step; it is not shown, so 10:2:100 reads "10 to
        // 100". The unit is taken from the brackets in the description and the description itself
        // stays whole.
        QTest::newRow("unit in brackets")
            << QByteArray("// Outer width (mm)\nwidth = 40; // [10:2:100]\n") << none
            << "- `width` = 40 mm \u2014 Outer width (mm) (10 to 100)";
        QTest::newRow("unit after in")
            << QByteArray("// Wall thickness in millimetres\nwall = 1.5; // [0.4:4]\n") << none
            << "- `wall` = 1.5 millimetres \u2014 Wall thickness in millimetres (0.4 to 4)";
        // The two bytes are the degree sign in UTF-8. It follows the number without a space, where
        // mm and millimetres get one.
        QTest::newRow("degrees glued")
            << QByteArray("// Tilt [\xC2\xB0]\ntilt = 30; // [0:90]\n") << none
            << "- `tilt` = 30\u00B0 \u2014 Tilt [\u00B0] (0 to 90)";
        // The word after "in" counts as a unit only if it is a known one; here "a" follows and the
        // number stays bare.
        QTest::newRow("a word that is not a unit")
            << QByteArray("// Teeth in a ring\nteeth = 12;\n") << none
            << "- `teeth` = 12 \u2014 Teeth in a ring";
        QTest::newRow("value on screen, not the default")
            << QByteArray("// Outer width (mm)\nwidth = 40; // [10:100]\n")
            << ParamValues {{"width", ParamValue::number(62.5)}}
            << "- `width` = 62.5 mm \u2014 Outer width (mm) (10 to 100)";
        // The numbers are joined by a multiplication sign and the unit comes once, after the last.
        QTest::newRow("vector with a unit")
            << QByteArray("// Box size (mm)\nbox = [10, 20, 5];\n") << none
            << "- `box` = 10\u00D720\u00D75 mm \u2014 Box size (mm)";
        QTest::newRow("vector without a unit")
            << QByteArray("box = [10, 20, 5];\n") << none << "- `box` = 10\u00D720\u00D75";
        // A unit in the description belongs to numbers only. The switch says "on", not "on mm",
        // and the text row below keeps its value bare in the same way.
        QTest::newRow("switch") << QByteArray("// Lid (mm)\nlid = false;\n")
                                << ParamValues {{"lid", ParamValue::boolean(true)}}
                                << "- `lid` = on \u2014 Lid (mm) (on or off)";
        QTest::newRow("text") << QByteArray("// Label (mm)\nlabel = \"Hi\";\n") << none
                              << "- `label` = Hi \u2014 Label (mm)";
        // A choice lists the values the script accepts, not their labels: 1, 2, 3 and not Small,
        // Medium, Large.
        QTest::newRow("choice of numbers")
            << QByteArray("// Size in mm\nsize = 2; // [1:Small, 2:Medium, 3:Large]\n") << none
            << "- `size` = 2 mm \u2014 Size in mm (one of: 1, 2, 3)";
        QTest::newRow("choice of texts") << QByteArray("shape = \"round\"; // [round, flat]\n")
                                         << none << "- `shape` = round (one of: round, flat)";
        // The color note marks the kind of parameter and is no range, so no allowed values follow.
        // With no description there is no dash either.
        QTest::newRow("colour") << QByteArray("body = \"#ff8800\"; // color\n") << none
                                << "- `body` = #ff8800";
    }

    void parameterLine()
    {
        QFETCH(QByteArray, script);
        QFETCH(ParamValues, values);
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QString file = path(dir, QStringLiteral("part.scad"));
        QVERIFY(TestFiles::write(file, script));
        const QString text
            = ProjectBrief::of(file, values, std::nullopt, std::nullopt, false, true);
        // The heading is part of the search, so the expected line must come directly under it and
        // end where the line ends.
        QVERIFY2(text.contains(QStringLiteral("\n### Parameters, with the value on screen now\n")
                     + line + QLatin1Char('\n')),
            qPrintable(text));
    }

    void parameterCap()
    {
        QTemporaryDir dir;
        QByteArray script;
        // One parameter more than the cap, p1 = 1, p2 = 2 and so on, so that exactly one is left
        // over for the closing line to count.
        for (int i = 1; i <= ProjectBrief::parameterCap + 1; ++i)
            script += "p" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
        QVERIFY(TestFiles::write(path(dir, "many.scad"), script));
        const QString text = brief(path(dir, "many.scad"));
        // arg replaces both places of %1 with the cap, since name and value share the number.
        const QString last = QStringLiteral("- `p%1` = %1\n").arg(ProjectBrief::parameterCap);
        QVERIFY2(text.endsWith(
                     last + QStringLiteral("\u2026and 1 more; `list_models` has every one.\n")),
            qPrintable(text));
        // The closing backtick makes the name match whole; a shorter name cannot match as the
        // start of a longer one.
        QVERIFY(!text.contains(QStringLiteral("`p%1`").arg(ProjectBrief::parameterCap + 1)));
    }

    // The script on disk is what builds, so a script that cannot be read has no section.
    void unreadableScript_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The byte 0xFF cannot occur in UTF-8, so the file is not text although the rest of the
        // line is a proper parameter.
        QTest::newRow("not UTF-8") << QByteArray("width = 4\xff; // [1:9]\n");
        QTest::newRow("no parameters") << QByteArray("cube(4);\n");
    }

    void unreadableScript()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(path(dir, "part.scad"), bytes));
        const QString text = brief(path(dir, "part.scad"));
        // Only the parameters section goes missing; the folder part stays.
        QVERIFY(text.startsWith(QStringLiteral("## The project folder\n")));
        QVERIFY2(!text.contains(QStringLiteral("### Parameters")), qPrintable(text));
    }

    void tooLargeScript()
    {
        QTemporaryDir dir;
        // One byte past the limit is enough to be refused. The file is sparse, so that size need
        // not be written out to disk.
        QVERIFY(TestFiles::makeSparse(path(dir, "huge.scad"), SourceFile::limit + 1));
        QVERIFY(!brief(path(dir, "huge.scad")).contains(QStringLiteral("### Parameters")));
    }

    void buildLine_data()
    {
        QTest::addColumn<QList<double>>("size");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("line");
        // Sizes are rounded to one decimal and keep it even when it is zero: 12.26 gives 12.3,
        // 0.04 gives 0.0 and 100 gives 100.0.
        QTest::newRow("full build") << QList<double> {12.26, 0.04, 100} << false
                                    << "\nLast build: 2024-12-31 23:59, 0.1 s, 12.3 \u00D7 0.0 "
                                       "\u00D7 100.0 mm, 7 triangles\n";
        QTest::newRow("preview")
            << QList<double> {1, 2, 3} << true
            << "\nLast build: 2024-12-31 23:59, 0.1 s, 1.0 \u00D7 2.0 \u00D7 3.0 mm, 7 triangles "
               "(preview resolution)\n";
        // A size is shown only with three numbers. With two, or none, the measurements are left
        // out and the rest of the line stays.
        QTest::newRow("size of two numbers") << QList<double> {
            1, 2} << false << "\nLast build: 2024-12-31 23:59, 0.1 s, 7 triangles\n";
        QTest::newRow("no size") << QList<double> {} << false
                                 << "\nLast build: 2024-12-31 23:59, 0.1 s, 7 triangles\n";
    }

    void buildLine()
    {
        QFETCH(QList<double>, size);
        QFETCH(bool, preview);
        QFETCH(QString, line);
        QTemporaryDir dir;
        populate(dir, {"part.scad"});
        Run run;
        // The seconds are cut off, not rounded: 23:59:59 stays 23:59 of the same day.
        run.date = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
        // Rounds up to the 0.1 s in the expected lines.
        run.duration = 0.05;
        run.size = size;
        run.triangleCount = 7;
        run.preview = preview;
        const QString text
            = ProjectBrief::of(path(dir, "part.scad"), {}, run, std::nullopt, false, true);
        // The build line comes last because the script is loose, so there are no notes, and
        // printer, unsaved text and lock are all left out.
        QVERIFY2(text.endsWith(line), qPrintable(text));
    }

    void printer_data()
    {
        QTest::addColumn<std::optional<QString>>("printer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("named") << std::optional<QString>("Bambu X1C") << true;
        QTest::newRow("empty name") << std::optional<QString>("") << false;
        QTest::newRow("none") << std::optional<QString>() << false;
    }

    void printer()
    {
        QFETCH(std::optional<QString>, printer);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        populate(dir, {"part.scad"});
        const QString text
            = ProjectBrief::of(path(dir, "part.scad"), {}, std::nullopt, printer, false, true);
        QCOMPARE(text.contains(QStringLiteral("\nPrinter: ")), shown);
        // The name is compared up to its line break, which closes the brief here as no later part
        // applies.
        if (shown)
            QVERIFY(text.endsWith(QStringLiteral("\nPrinter: ") + *printer + QLatin1Char('\n')));
    }

    void listing_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("listed");
        // Hidden entries are skipped before the folder is judged, so a folder holding nothing else
        // reads the same as one with nothing in it.
        QTest::newRow("only hidden entries") << QStringList {".git/", ".DS_Store"} << "empty";
        QTest::newRow("nothing at all") << QStringList {} << "empty";
        // Case is ignored and digits compare as numbers, so Part2 comes before part10. Folders are
        // sorted in among the files and carry a slash.
        QTest::newRow("natural order, folders marked") << QStringList {"part10.stl", "Part2.stl",
            "docs/", "a.txt", "src/", ".tolvan/"} << "a.txt, docs/, Part2.stl, part10.stl, src/";
        // Five entries past the cap give "and 5 more". Natural order keeps f2 ahead of f10, so the
        // names shown are simply the first ones by number.
        QStringList many;
        for (int i = 1; i <= ProjectBrief::fileCap + 5; ++i)
            many += QStringLiteral("f%1.txt").arg(i);
        QStringList first;
        for (int i = 1; i <= ProjectBrief::fileCap; ++i)
            first += QStringLiteral("f%1.txt").arg(i);
        QTest::newRow("past the cap")
            << many << first.join(QStringLiteral(", ")) + QStringLiteral(", and 5 more");
    }

    void listing()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, listed);
        QTemporaryDir dir;
        populate(dir, names);
        // The result is an optional: "empty" is a real answer for a folder that was read, while a
        // folder that cannot be listed gives no value.
        QCOMPARE(ProjectBrief::listing(dir.path(), false), std::optional(listed));
    }

    void folderThatCannotBeListed()
    {
        QTemporaryDir dir;
        populate(dir, {"file.txt"});
        // A missing folder and a path that is a plain file both give nullopt, so neither can be
        // mistaken for an empty folder.
        QCOMPARE(ProjectBrief::listing(path(dir, "gone"), false), std::nullopt);
        QCOMPARE(ProjectBrief::listing(path(dir, "file.txt"), false), std::nullopt);
        QCOMPARE(ProjectBrief::scripts(path(dir, "gone"), std::nullopt), std::nullopt);
    }

    void scripts_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<std::optional<QString>>("open");
        QTest::addColumn<std::optional<QString>>("listed");
        // notes.txt is there to be left out. The names mix case and digit counts so that plain
        // text order would differ from natural order.
        const QStringList gears {"src/gear10.scad", "src/Gear2.scad", "src/gear9.scad",
            "src/main.scad", "src/notes.txt"};
        QTest::newRow("main first, then natural order")
            << gears << std::optional<QString>()
            << std::optional<QString>("main.scad, Gear2.scad, gear9.scad, gear10.scad");
        // The mark is added to the name in its place; being open does not move a script forward.
        // Only main.scad is taken out of the natural order.
        QTest::newRow("the open one marked")
            << gears << std::optional<QString>("gear9.scad")
            << std::optional<QString>("main.scad, Gear2.scad, gear9.scad (open), gear10.scad");
        QTest::newRow("upper-case extension")
            << QStringList {"src/Lid.SCAD", "src/readme.md"} << std::optional<QString>()
            << std::optional<QString>("Lid.SCAD");
        // No script gives no value at all, unlike listing, which says "empty".
        QTest::newRow("no script in src") << QStringList {"src/notes.txt", "src/parts/"}
                                          << std::optional<QString>() << std::optional<QString>();
        // main.scad lies beside where src would be. Only scripts inside src count here.
        QTest::newRow("no src") << QStringList {"main.scad"} << std::optional<QString>()
                                << std::optional<QString>();
        QStringList many;
        QStringList first;
        // The first loop passes fill first up to the cap, and the last two add only to many, which
        // gives "and 2 more".
        for (int i = 1; i <= ProjectBrief::scriptCap + 2; ++i) {
            many += QStringLiteral("src/s%1.scad").arg(i);
            if (i <= ProjectBrief::scriptCap)
                first += QStringLiteral("s%1.scad").arg(i);
        }
        QTest::newRow("past the cap")
            << many << std::optional<QString>()
            << std::optional<QString>(first.join(QStringLiteral(", ")) + ", and 2 more");
    }

    void scripts()
    {
        QFETCH(QStringList, names);
        QFETCH(std::optional<QString>, open);
        QFETCH(std::optional<QString>, listed);
        QTemporaryDir dir;
        populate(dir, names);
        // The path passed is the project folder; src is looked up below it.
        QCOMPARE(ProjectBrief::scripts(dir.path(), open), listed);
    }

    // A flattened variant's file name may equal a script's of src; that one is not open.
    void variantMarksNoScript()
    {
        QTemporaryDir dir;
        populate(dir, {"P/src/main.scad", "P/src/lid_wexa.scad", "P/dist/lid_wexa.scad"});
        const QString text = brief(path(dir, "P/dist/lid_wexa.scad"));
        // A script in dist belongs to the project one level up, so the folder named is P and not
        // P/dist.
        QVERIFY2(text.contains(QStringLiteral("Folder: ") + path(dir, "P") + QLatin1Char('\n')),
            qPrintable(text));
        // The line break straight after lid_wexa.scad proves that no "(open)" follows it.
        QVERIFY2(text.contains(QStringLiteral("Scripts in src/: main.scad, lid_wexa.scad\n")),
            qPrintable(text));
    }

    void notes_data()
    {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The columns are the decoy files, the file that must win, its text, and the section
        // expected from it. Here agent.md wins over CLAUDE.md.
        QTest::newRow("first of the names") << QStringList {"CLAUDE.md"} << "agent.md"
                                            << "Use M3 screws."
                                            << "\n### agent.md\n\nUse M3 screws.\n";
        QTest::newRow("AGENTS.md before agent.md")
            << QStringList {"CLAUDE.md", "agent.md", "AGENT.md"} << "AGENTS.md"
            << "Mine."
            << "\n### AGENTS.md\n\nMine.\n";
        const QString full = repeated(QStringLiteral("a"), int(ProjectBrief::notesCap));
        // A text exactly as long as the cap is shown whole and without the closing remark.
        QTest::newRow("exactly the cap")
            << QStringList {} << "AGENT.md" << full << "\n### AGENT.md\n\n" + full + "\n";
        // One character more brings the cut: the "b" is dropped and the remark follows after a
        // blank line. The 6000 is written out in the expected text here and in the accented row,
        // so a change of notesCap means editing both.
        QTest::newRow("one past the cap") << QStringList {} << "agent.md" << full + "b"
                                          << "\n### agent.md\n\n" + full
                + "\n\n[stopped at 6000 characters; the rest of agent.md is not shown]\n";
        // Each "e" with its combining accent is one character as a person counts them.
        const QString accented = repeated(QStringLiteral("e\u0301"), int(ProjectBrief::notesCap));
        // An "e" and its accent are two UTF-16 units, so the text is 12002 units long but counts
        // as 6001 characters. The cut must fall after 6000 pairs; counting units would stop
        // halfway.
        QTest::newRow("characters as people count them")
            << QStringList {} << "CLAUDE.md" << accented + QStringLiteral("e\u0301")
            << "\n### CLAUDE.md\n\n" + accented
                + "\n\n[stopped at 6000 characters; the rest of CLAUDE.md is not shown]\n";
        // The mark is three bytes at the head of the UTF-8 file and must not show up in front of
        // Hello.
        QTest::newRow("byte-order mark dropped")
            << QStringList {} << "AGENTS.md" << QStringLiteral("\uFEFFHello")
            << "\n### AGENTS.md\n\nHello\n";
        // None of these count as notes: one has another name, one another extension, and one lies
        // in a subfolder.
        QTest::newRow("no notes file")
            << QStringList {"README.md", "agents.txt", "docs/AGENTS.md"} << ""
            << ""
            << "";
    }

    void notes()
    {
        QFETCH(QStringList, others);
        QFETCH(QString, chosen);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        // No parameters, so the notes are the only part with a heading of its own.
        QVERIFY(TestFiles::write(path(dir, "P/src/main.scad"), "cube(1);\n"));
        // The decoys share a text that no expected section contains, so a wrong choice of file
        // shows up in the comparison.
        for (const QString &other : others)
            QVERIFY(TestFiles::write(path(dir, "P/" + other), "not these notes"));
        if (!chosen.isEmpty())
            QVERIFY(TestFiles::write(path(dir, "P/" + chosen), text.toUtf8()));
        // The local variable hides the helper of the same name, so the helper is reached through
        // the global scope.
        const QString brief = ::brief(path(dir, "P/src/main.scad"));
        const qsizetype at = brief.indexOf(notesHeading);
        // Everything from the heading to the end is compared, which also shows that nothing
        // follows the notes. The direct call to notes below must give the same text, blank lines
        // included.
        QCOMPARE(at < 0 ? QString() : brief.mid(at), shown);
        QCOMPARE(ProjectBrief::notes(path(dir, "P")).value_or(QString()), shown);
    }

    void notesThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        // The kind picks the branch that creates AGENTS.md in the test. Most kinds still get a
        // section with a short reason, so the agent learns that notes exist.
        QTest::newRow("too large") << "sparse"
                                   << "(too large for Tolvan to read; open it in the editor)";
        QTest::newRow("not UTF-8")
            << "binary"
            << "(not UTF-8 text that Tolvan can read; open it in the editor)";
        // Opening a pipe for reading normally waits until something writes to it. The test can
        // only finish if the pipe is turned away without such a wait.
        QTest::newRow("a named pipe")
            << "fifo"
            << "(not UTF-8 text that Tolvan can read; open it in the editor)";
        QTest::newRow("a link out of the project")
            << "outside"
            << "(a link to a file outside the project folder, so Tolvan does not read it)";
        // A link whose target is missing counts as no notes file, so no section appears.
        QTest::newRow("a link to nothing") << "dangling"
                                           << "";
        QTest::newRow("a folder of that name")
            << "folder"
            << "(not UTF-8 text that Tolvan can read; open it in the editor)";
    }

    void notesThatCannotBeRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        populate(dir, {"P/src/main.scad"});
        const QString notes = path(dir, "P/AGENTS.md");
        if (kind == u"sparse") {
            QVERIFY(TestFiles::makeSparse(notes, SourceFile::limit + 1));
        } else if (kind == u"binary") {
            // The byte 0xE9 starts a longer UTF-8 sequence, but a line break follows, so the text
            // is invalid.
            QVERIFY(TestFiles::write(notes, "caf\xe9\n"));
        } else if (kind == u"fifo") {
            QVERIFY(TestFiles::makeFifo(notes));
        } else if (kind == u"outside") {
            QVERIFY(TestFiles::write(path(dir, "secret.txt"), "the key is 1234\n"));
            // The target comes first and the name of the link second. The target lies one level
            // above P, outside the project.
            QVERIFY(QFile::link(path(dir, "secret.txt"), notes));
        } else if (kind == u"dangling") {
            QVERIFY(QFile::link(path(dir, "P/gone.md"), notes));
        } else {
            // The remaining kind, a folder, has the right name but holds no text to read.
            QVERIFY(QDir().mkpath(notes));
        }
        // The reason is followed by one line break. Notes that are read end in two when the file
        // has a final line break of its own.
        const QString expected
            = shown.isEmpty() ? QString() : "\n### AGENTS.md\n\n" + shown + QLatin1Char('\n');
        QCOMPARE(ProjectBrief::notes(path(dir, "P")).value_or(QString()), expected);
        // The digits occur only in the file outside the project, so this covers the whole brief
        // and not just the notes section.
        QVERIFY(!brief(path(dir, "P/src/main.scad")).contains(QStringLiteral("1234")));
    }

    // A link that stays inside the project is the project's own notes.
    void notesLinkedInsideProject()
    {
        QTemporaryDir dir;
        populate(dir, {"P/src/main.scad"});
        QVERIFY(TestFiles::write(path(dir, "P/docs/notes.md"), "Keep walls 2 mm.\n"));
        QVERIFY(QFile::link(path(dir, "P/docs/notes.md"), path(dir, "P/CLAUDE.md")));
        // The heading carries the name of the link, CLAUDE.md, and not the name of the file it
        // leads to.
        QCOMPARE(ProjectBrief::notes(path(dir, "P")),
            std::optional<QString>("\n### CLAUDE.md\n\nKeep walls 2 mm.\n\n"));
    }
};

TOLVAN_TEST_MAIN(ProjectBriefTest)
#include "tst_projectbrief.moc"
