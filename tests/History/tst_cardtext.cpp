// The texts of the strip's cards and rows: sizes with one decimal, times without seconds, the
// exported formats each once, and the lines of the help texts in their order.

#include "TolvanTest.h"

#include "App/History/CardText.h"
#include "App/History/ExportList.h"
#include "App/History/RunThumb.h"

#include "WexaCore/Library/RunCards.h"

namespace {

// The values are chosen to show the formatting: 20.26 needs rounding, whole numbers need a decimal
// added, and the 31 seconds must disappear. Without a name the field keeps its default, which the
// texts treat as unnamed.
Run run(const QString &name = {})
{
    Run made;
    made.id = QUuid::createUuid();
    made.scriptPath = QStringLiteral("/home/u/Box/src/main.scad");
    made.date = QDateTime(QDate(2026, 12, 14), QTime(17, 42, 31));
    made.size = {10, 20.26, 5};
    if (!name.isEmpty())
        made.name = name;
    return made;
}

// Exported ten minutes after the build of run(), so a text that mixed up the two times would show
// it.
ExportRecord record(const QString &format, const QString &path)
{
    return {QDateTime(QDate(2026, 12, 14), QTime(17, 52, 9)), format, path};
}

} // namespace

// These tests call the text functions on hand-made runs and records, with no window and no real
// build.
class TestCardText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizeHasOneDecimalEach();
    void timesHaveNoSeconds();
    void formatsAreEachListedOnce_data();
    void formatsAreEachListedOnce();
    void buildHelpLines_data();
    void buildHelpLines();
    void stackTitleAndHelp();
    void exportRowTexts();
};

void TestCardText::sizeHasOneDecimalEach()
{
    // 20.26 is rounded to 20.3, and the whole numbers still get their ".0".
    QCOMPARE(CardText::size(run()), QStringLiteral("10.0 × 20.3 × 5.0 mm"));
}

void TestCardText::timesHaveNoSeconds()
{
    QCOMPARE(CardText::time(run()), QStringLiteral("17:42"));
    QCOMPARE(CardText::rowSubtitle(run()), QStringLiteral("14 Dec, 17:42 · 10.0 × 20.3 × 5.0 mm"));
}

void TestCardText::formatsAreEachListedOnce_data()
{
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("one") << QStringList {"stl"} << QStringLiteral("STL");
    // Case is ignored when repeats are dropped, and the first appearance sets the order: stl, 3mf,
    // STL becomes STL·3MF.
    QTest::newRow("repeated in either case")
        << QStringList {"stl", "3mf", "STL"} << QStringLiteral("STL·3MF");
}

void TestCardText::formatsAreEachListedOnce()
{
    QFETCH(QStringList, formats);
    QFETCH(QString, text);
    Run made = run();
    for (const QString &format : formats)
        made.exports.append(record(format, QStringLiteral("/tmp/a.") + format));
    QCOMPARE(RunThumb::formats(made), text);
    QCOMPARE(RunThumb::marks(made, true).formats, text);
    // The help text puts its words before whatever it is given, so with no exports only "Exported
    // as " remains.
    QCOMPARE(RunThumb::exportHelp(RunThumb::formats(made)), QStringLiteral("Exported as ") + text);
    // With false as the second argument the marks equal the default ones, even for a run that has
    // exports.
    QCOMPARE(RunThumb::marks(made, false), RunThumb::Marks());
}

void TestCardText::buildHelpLines_data()
{
    QTest::addColumn<Run>("build");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QStringList>("lines");

    // Formatted through the current locale, so the expected line holds whatever language the test
    // runs in.
    const QString date = QLocale().toString(run().date, QLocale::ShortFormat);
    const QString size = QStringLiteral("10.0 × 20.3 × 5.0 mm");
    QTest::newRow("plain") << run() << false
                           << QStringList {date, size, "Click again to name it",
                                  "Drag it to the file manager or a slicer", "width = 30"};
    // A name turns "name it" into "rename it", the note follows the size, and the exports come
    // last with their file names only. Being selected adds the hint about Space to the line about
    // dragging.
    Run named = run(QStringLiteral("Lid"));
    named.note = QStringLiteral("PETG");
    named.exports = {record("stl", "/out/lid.stl"), record("3mf", "/out/lid.3mf")};
    QTest::newRow("named, noted, exported twice, selected")
        << named << true
        << QStringList {date, size, "PETG", "Click again to rename it",
               "Space looks at it · drag it to the file manager or a slicer", "width = 30",
               "↑ STL lid.stl", "↑ 3MF lid.3mf"};
    // Both flags are set, and the wording for a set from the script wins over the one for a
    // preview. As it cannot be exported, the hint about dragging is left out and only Space
    // remains.
    Run set = run();
    set.imported = true;
    set.preview = true;
    QTest::newRow("set from the script, selected")
        << set << true
        << QStringList {date, size, "set from the script: coarse, not exportable",
               "Click again to name it", "Space looks at it", "width = 30"};
    // Neither selected nor exportable, so the line with the hints is missing altogether.
    Run preview = run();
    preview.preview = true;
    QTest::newRow("preview") << preview << false
                             << QStringList {date, size, "preview build: coarse, not exportable",
                                    "Click again to name it", "width = 30"};
}

void TestCardText::buildHelpLines()
{
    QFETCH(Run, build);
    QFETCH(bool, selected);
    QFETCH(QStringList, lines);
    // The parameter lines are passed in ready-made. Comparing the split lists checks the order of
    // the lines and that none is empty or extra.
    QCOMPARE(
        CardText::buildHelp(build, selected, {QStringLiteral("width = 30")}).split('\n'), lines);
}

void TestCardText::stackTitleAndHelp()
{
    const QUuid stack = QUuid::createUuid();
    // One run has a name and one has none, so the help shows both ways to list a build: "Tall" by
    // name and the other by its time, 17:42.
    QList<Run> runs {run(QStringLiteral("Tall")), run()};
    for (Run &kept : runs)
        kept.stack = stack;
    // Runs that share a stack id become one card, so the first card holds both.
    BuildCard card = RunCards::cards(runs).first();
    QCOMPARE(CardText::stackTitle(card), QStringLiteral("2 builds"));
    QCOMPARE(CardText::stackHelp(card).split('\n'),
        QStringList({"2 builds kept together", "Click to open the column", "Tall", "17:42"}));
    // The name is stored on the runs themselves. Once it is set, it replaces the count as the
    // title.
    for (Run &kept : card.runs)
        kept.stackName = QStringLiteral("Widths");
    QCOMPARE(CardText::stackTitle(card), QStringLiteral("Widths"));
}

void TestCardText::exportRowTexts()
{
    const ExportItem item {run(), record("3mf", "/out/bracket-long-name.3mf")};
    QCOMPARE(ExportList::fileName(item), QStringLiteral("bracket-long-name.3mf"));
    // The first time is that of the export, with its day; the second is that of the build it came
    // from.
    QCOMPARE(ExportList::subtitle(item), QStringLiteral("14 Dec, 17:52 · build 17:42"));
    // A build of the defaults: the path and the build's date only.
    QCOMPARE(ExportList::help(item, {}).split('\n').size(), 2);
}

TOLVAN_TEST_MAIN(TestCardText)
#include "tst_cardtext.moc"
