/*
 * Checks how script paths become a list of projects and how that list is sorted, searched and
 * given thumbnails. Library::entries turns scanned folders and listed paths into entries that are
 * marked as existing or missing, and Library::projects gathers those into projects with dates.
 * ProjectSort and Library::filter then work on finished projects, so their tests use made-up ones
 * without files. Dates and thumbnails are tested on real files in a temporary folder. Most tests
 * compare just the ids, in order.
 */
#include "TolvanTest.h"

#include "LibraryFixture.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/ProjectList.h"
#include "WexaCore/Library/ProjectSort.h"
#include "WexaCore/Library/RunStore.h"

#include <QTemporaryDir>
#include <QTimeZone>

using LibraryFixture::make;
using LibraryFixture::under;

namespace {

// All scripts are marked as existing, and a date that is left out stays empty, which lets the sort
// test include a project without dates.
Project project(const QString &id, const QString &name, const QStringList &scripts,
    std::optional<QDateTime> created = {}, std::optional<QDateTime> edited = {})
{
    Project result {id, name, QStringLiteral("/L"), {}, created, edited};
    for (const QString &script : scripts)
        result.scripts.append({script, true});
    return result;
}

QStringList idsOf(const QList<Project> &projects)
{
    QStringList ids;
    for (const Project &item : projects)
        ids.append(item.id);
    return ids;
}

// Noon in UTC on a fixed date makes the values independent of the clock and time zone of the
// machine that runs the tests.
QDateTime day(int d)
{
    return QDateTime(QDate(2024, 5, d), QTime(12, 0), QTimeZone::utc());
}

} // namespace

class ProjectListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projectsGroupAndOrderTheirScripts()
    {
        QTemporaryDir temp;
        const QString lib = temp.path();
        QVERIFY(make(lib,
            {"Gear/src/lid.scad", "Gear/src/main.scad", "Gear/dist/main_wexa.scad", "A/gear.scad",
                "B/gear.scad"}));
        // gone.scad was not created, but a listed path is kept as a missing entry and still
        // belongs to its project.
        const QList<ScriptEntry> entries = Library::entries({},
            under(lib,
                {"Gear/src/lid.scad", "Gear/src/main.scad", "Gear/dist/main_wexa.scad",
                    "B/gear.scad", "A/gear.scad", "Gear/src/gone.scad"}));
        const QList<Project> projects = Library::projects(entries);
        // Same names ignoring case: the ids decide.
        QCOMPARE(idsOf(projects), under(lib, {"A/gear.scad", "B/gear.scad", "Gear"}));
        QStringList gearScripts;
        for (const ScriptEntry &entry : projects.last().scripts)
            gearScripts.append(entry.path);
        // main.scad comes first, the other src scripts follow by name, and what lies in dist goes
        // last. A missing script keeps its place by name and is not moved to the end.
        QCOMPARE(gearScripts,
            under(lib,
                {"Gear/src/main.scad", "Gear/src/gone.scad", "Gear/src/lid.scad",
                    "Gear/dist/main_wexa.scad"}));
    }

    // `edited` is the newest change of the scripts that exist; a project of missing scripts
    // has none and goes after every dated project.
    void editedDateIgnoresMissingScripts()
    {
        QTemporaryDir temp;
        QVERIFY(make(temp.path(), {"P/src/main.scad", "P/src/old.scad", "Q/src/main.scad"}));
        // The file must be open before its time can be set, and ReadWrite opens it without
        // emptying it.
        const auto touch = [&](const QString &relative, const QDateTime &when) {
            QFile file(temp.filePath(relative));
            return file.open(QIODevice::ReadWrite)
                && file.setFileTime(when, QFileDevice::FileModificationTime);
        };
        QVERIFY(touch("P/src/main.scad", day(3)));
        QVERIFY(touch("P/src/old.scad", day(1)));
        QVERIFY(touch("Q/src/main.scad", day(2)));
        // The folder is scanned first and the missing entries are added by hand. later.scad joins
        // the existing project Q, so the total becomes three and not four.
        QList<ScriptEntry> entries = Library::entries({temp.path()}, {});
        entries.append({temp.filePath("R/src/main.scad"), false});
        // Marked missing although the file is there: its date is not read.
        entries.append({temp.filePath("Q/src/later.scad"), false});
        const QList<Project> projects = Library::projects(entries);
        QCOMPARE(projects.size(), 3);
        // P has scripts changed on day 3 and day 1, and the newer date counts even though old.scad
        // is part of the project.
        QCOMPARE(projects.at(0).edited, std::optional<QDateTime>(day(3)));
        QCOMPARE(projects.at(1).edited, std::optional<QDateTime>(day(2)));
        QVERIFY(!projects.at(2).edited);
        QCOMPARE(idsOf(ProjectSort(ProjectSort::edited).sorted(projects)),
            under(temp.path(), {"P", "Q", "R"}));
        // A path with nothing behind it gives no date, so callers have to handle an empty result.
        QVERIFY(!Library::date(temp.filePath("nothing"), Library::DateKey::creation));
    }

    void sortOrders()
    {
        const QList<Project> projects {
            project("/L/Pin 10", "Pin 10", {"/L/Pin 10/src/main.scad"}, day(1), day(5)),
            project("/L/Pin 2", "Pin 2", {"/L/Pin 2/src/main.scad"}, day(1), day(4)),
            project("/L/none", "none", {"/L/none.scad"}),
            project("/L/Zed", "Zed", {"/L/Zed/src/main.scad"}, day(2), day(4)),
        };
        // Digits are compared as numbers, so Pin 2 comes before Pin 10, and letter case is
        // ignored, so none comes before Pin.
        QCOMPARE(idsOf(ProjectSort(ProjectSort::name).sorted(projects)),
            (QStringList {"/L/none", "/L/Pin 2", "/L/Pin 10", "/L/Zed"}));
        // The newest date goes first. Both Pins share day 1 and fall back to name order, and the
        // project without a date is last.
        QCOMPARE(idsOf(ProjectSort(ProjectSort::created).sorted(projects)),
            (QStringList {"/L/Zed", "/L/Pin 2", "/L/Pin 10", "/L/none"}));
        // Pin 2 and Zed were both edited on day 4, so the name decides between them here too.
        QCOMPARE(idsOf(ProjectSort(ProjectSort::edited).sorted(projects)),
            (QStringList {"/L/Pin 10", "/L/Pin 2", "/L/Zed", "/L/none"}));
        QVERIFY(!ProjectSort::fromRawValue(u"size"));
        QCOMPARE(ProjectSort::fromRawValue(u"edited")->title(), QStringLiteral("Date last edit"));
        QCOMPARE(ProjectSort::allCases().size(), 3);
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        // Other has no "gear" in its name and is found through its script path, which runs through
        // a folder called gears.
        QTest::newRow("name") << "gear" << QStringList {"/L/Big Gear", "/L/Other"};
        QTest::newRow("letter case") << "GEAR" << QStringList {"/L/Big Gear", "/L/Other"};
        // Outer spaces and tabs are removed, and an empty search then matches every project.
        QTest::newRow("only spaces")
            << "  \t " << QStringList {"/L/Big Gear", "/L/Café", "/L/Other"};
        // Letter case is ignored but accents are not, so "cafe" does not find Café while "café"
        // does.
        QTest::newRow("accent counts") << "cafe" << QStringList {};
        QTest::newRow("accented") << " café " << QStringList {"/L/Café"};
        // A line break at the end is not trimmed with the spaces. It becomes part of the search
        // text, and nothing matches.
        QTest::newRow("line break is kept") << "gear\n" << QStringList {};
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        const QList<Project> projects {
            project("/L/Other", "Other", {"/L/Other/gears/src/x.scad"}),
            project("/L/Big Gear", "Big Gear", {"/L/Big Gear/src/main.scad"}),
            project("/L/Café", "Café", {"/L/Café/src/main.scad"}),
        };
        // The projects go in unsorted, starting with Other, so the expected lists also check that
        // the result comes out in name order.
        QCOMPARE(idsOf(Library::filter(projects, search, {}, {}, false)), found);
    }

    void hiddenAndFavourites()
    {
        const QList<Project> projects {
            project("/L/A", "A", {"/L/A/src/main.scad", "/L/A/src/b.scad"}),
            project("/L/B", "B", {"/L/B/src/main.scad"}),
            project("/L/C", "C", {"/L/C/src/main.scad"}),
        };
        // A project disappears only when all its scripts are hidden. With b.scad hidden and
        // main.scad still visible, A stays in the list.
        const QSet<QString> oneOfA {"/L/A/src/b.scad"};
        QCOMPARE(idsOf(Library::filter(projects, {}, {}, oneOfA, false)).size(), 3);
        const QSet<QString> allOfA {"/L/A/src/b.scad", "/L/A/src/main.scad"};
        QCOMPARE(idsOf(Library::filter(projects, {}, {}, allOfA, false)),
            (QStringList {"/L/B", "/L/C"}));
        // The last argument shows hidden projects again without changing the hidden set.
        QCOMPARE(idsOf(Library::filter(projects, {}, {}, allOfA, true)).size(), 3);
        // A favourite is stored as a script path, and it lifts the whole project C ahead of A and
        // B.
        QCOMPARE(idsOf(Library::filter(projects, {}, {"/L/C/src/main.scad"}, {}, false)),
            (QStringList {"/L/C", "/L/A", "/L/B"}));

        const QList<ScriptEntry> entries {
            {"/L/z.scad", true}, {"/L/a.scad", true}, {"/L/m.scad", true}};
        const QSet<QString> favourite {"/L/m.scad"};
        // With the flag after the favourites off, the entries keep the order they came in, z
        // before m, and the hidden a.scad is dropped.
        QCOMPARE(Library::filter(entries, {}, favourite, false, {"/L/a.scad"}, false),
            (QList<ScriptEntry> {{"/L/z.scad", true}, {"/L/m.scad", true}}));
        // With the flag on, the favourite goes first and the others are put in name order, so a
        // now comes before z.
        QCOMPARE(Library::filter(entries, {}, favourite, true, {}, false),
            (QList<ScriptEntry> {{"/L/m.scad", true}, {"/L/a.scad", true}, {"/L/z.scad", true}}));
    }

    void thumbnailsOfNewestBuilds()
    {
        QTemporaryDir temp;
        QVERIFY(make(temp.path(), {"L/a.scad", "L/b.scad", "L/broken.scad"}));
        const RunStore store(temp.filePath("runs"));
        const QString a = temp.filePath("L/a.scad");
        Run older {.id = QUuid::createUuid(), .scriptPath = a, .date = day(1)};
        Run newer {.id = QUuid::createUuid(), .scriptPath = a, .date = day(2)};
        // The older build is saved first, so taking simply the first run on record would give the
        // wrong picture. The table holds paths and not images, so the bytes need not form a real
        // PNG.
        store.save(older, QByteArray(84, '\0'), QByteArray("png"), std::nullopt);
        store.save(newer, QByteArray(84, '\0'), QByteArray("png"), std::nullopt);
        const QString broken = temp.filePath("L/broken.scad");
        // The index is written straight into the folder the store uses for this script. An index
        // that cannot be parsed must cost that script its thumbnail and not stop the others.
        QVERIFY(make(
            store.root() + QLatin1Char('/') + RunStore::key(broken), {"index.json"}, "not json"));

        const QHash<QString, QString> table
            = Library::thumbnails({{a, true}, {temp.filePath("L/b.scad"), true}, {broken, true},
                                      {temp.filePath("L/gone.scad"), false}},
                store);
        // One entry is left of four: b.scad has no builds, broken.scad has an unreadable index,
        // and gone.scad is marked as missing.
        QCOMPARE(table.size(), 1);
        // The run's folder is named by its id in capitals and without braces. On a case-sensitive
        // file system the small letters that QUuid gives would point to a folder that does not
        // exist.
        QCOMPARE(table.value(a),
            store.root() + QLatin1Char('/') + RunStore::key(a) + QLatin1Char('/')
                + newer.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("/thumb.png"));
    }
};

TOLVAN_TEST_MAIN(ProjectListTest)
#include "tst_projectlist.moc"
