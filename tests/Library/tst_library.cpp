#include "TolvanTest.h"

#include "LibraryFixture.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/Project.h"
#include "WexaCore/Library/ProjectList.h"

#include <QTemporaryDir>

using LibraryFixture::make;
using LibraryFixture::under;

class LibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void membership_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("variant");
        QTest::newRow("src script") << "/L/Gear/src/main.scad"
                                    << "/L/Gear"
                                    << "Gear"
                                    << "/L" << false;
        QTest::newRow("extension in upper case") << "/L/P/src/Gear.SCAD"
                                                 << "/L/P"
                                                 << "P"
                                                 << "/L" << false;
        QTest::newRow("SRC folder is loose") << "/L/P/SRC/gear.scad"
                                             << "/L/P/SRC/gear.scad"
                                             << "gear"
                                             << "/L/P/SRC" << false;
        QTest::newRow("text file in src is loose") << "/L/P/src/notes.txt"
                                                   << "/L/P/src/notes.txt"
                                                   << "notes"
                                                   << "/L/P/src" << false;
        QTest::newRow("variant") << "/L/P/dist/gear_wexa.scad"
                                 << "/L/P"
                                 << "P"
                                 << "/L" << true;
        QTest::newRow("plain dist file is loose") << "/L/P/dist/gear.scad"
                                                  << "/L/P/dist/gear.scad"
                                                  << "gear"
                                                  << "/L/P/dist" << false;
        QTest::newRow("variant suffix case counts") << "/L/P/dist/gear_WEXA.scad"
                                                    << "/L/P/dist/gear_WEXA.scad"
                                                    << "gear_WEXA"
                                                    << "/L/P/dist" << false;
        QTest::newRow("wexa name in src") << "/L/P/src/gear_wexa.scad"
                                          << "/L/P"
                                          << "P"
                                          << "/L" << false;
        QTest::newRow("nested src folder") << "/L/P/src/parts/a.scad"
                                           << "/L/P/src/parts/a.scad"
                                           << "a"
                                           << "/L/P/src/parts" << false;
        QTest::newRow("loose script") << "/L/box.scad"
                                      << "/L/box.scad"
                                      << "box"
                                      << "/L" << false;
        QTest::newRow("loose main") << "/L/Box/main.scad"
                                    << "/L/Box/main.scad"
                                    << "Box"
                                    << "/L/Box" << false;
    }
    void membership()
    {
        QFETCH(QString, script);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(bool, variant);
        QCOMPARE(Library::project(script), (Library::Place {id, name, folder}));
        QCOMPARE(Library::projectFolder(script),
            id == script ? std::nullopt : std::optional<QString>(id));
        QCOMPARE((ScriptEntry {script, true}).isVariant(), variant);
    }

    void projectFlags()
    {
        const Project onlyVariant {"/L/P", "P", "/L",
            {{"/L/P/src/main.scad", false}, {"/L/P/dist/main_wexa.scad", true}}, {}, {}};
        QCOMPARE(onlyVariant.preferred().path, QStringLiteral("/L/P/dist/main_wexa.scad"));
        QVERIFY(!onlyVariant.missing());
        QVERIFY(onlyVariant.sourceMissing());
        Project both = onlyVariant;
        both.scripts[0].exists = true;
        QCOMPARE(both.preferred().path, QStringLiteral("/L/P/src/main.scad"));
        QVERIFY(!both.sourceMissing());
        Project gone = onlyVariant;
        gone.scripts[1].exists = false;
        QVERIFY(gone.missing());
        QCOMPARE(gone.preferred().path, QStringLiteral("/L/P/src/main.scad"));
    }

    // A path that is missing in whole or in part keeps its own spelling after the part that
    // resolves: two missing scripts never become one file.
    void identityOfLinksAndMissingPaths()
    {
        QTemporaryDir temp;
        const QString real = temp.filePath(QStringLiteral("Real"));
        QVERIFY(make(real, {QStringLiteral("x.scad")}));
        const QString link = temp.filePath(QStringLiteral("Lib/link"));
        QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("Lib"))));
        QVERIFY(QFile::link(QStringLiteral("../Real"), link));
        const QString canonicalReal = QFileInfo(real).canonicalFilePath();

        QCOMPARE(Library::identity(link + QStringLiteral("/x.scad")),
            canonicalReal + QStringLiteral("/x.scad"));
        QCOMPARE(Library::identity(link + QStringLiteral("/./sub/../x.scad")),
            canonicalReal + QStringLiteral("/x.scad"));
        QCOMPARE(Library::identity(link + QStringLiteral("/missing.scad")),
            canonicalReal + QStringLiteral("/missing.scad"));
        QCOMPARE(Library::identity(QStringLiteral("/no/such/a.scad")),
            QStringLiteral("/no/such/a.scad"));
        QVERIFY(Library::identity(QStringLiteral("/no/such/a.scad"))
            != Library::identity(QStringLiteral("/no/such/b.scad")));
        QVERIFY(Library::identity(link + QStringLiteral("/a.scad"))
            != Library::identity(link + QStringLiteral("/b.scad")));

        // A dangling link resolves to where it points; a loop of links ends.
        const QString dangling = temp.filePath(QStringLiteral("dangling.scad"));
        QVERIFY(QFile::link(real + QStringLiteral("/later.scad"), dangling));
        QCOMPARE(Library::identity(dangling), canonicalReal + QStringLiteral("/later.scad"));
        const QString loopA = temp.filePath(QStringLiteral("loopA"));
        const QString loopB = temp.filePath(QStringLiteral("loopB"));
        QVERIFY(QFile::link(loopB, loopA));
        QVERIFY(QFile::link(loopA, loopB));
        QVERIFY(!Library::identity(loopA + QStringLiteral("/x.scad")).isEmpty());
    }

    void spellingsAndHiding()
    {
        QTemporaryDir temp;
        const QString real = temp.filePath(QStringLiteral("Real"));
        QVERIFY(make(real, {QStringLiteral("x.scad"), QStringLiteral("y.scad")}));
        QVERIFY(QDir().mkpath(temp.filePath(QStringLiteral("Lib"))));
        const QString link = temp.filePath(QStringLiteral("Lib/link"));
        QVERIFY(QFile::link(real, link));
        const QString viaLink = link + QStringLiteral("/x.scad");
        const QString direct = real + QStringLiteral("/x.scad");
        const QString single = real + QStringLiteral("/y.scad");

        const auto spellings = Library::spellings({viaLink, direct, single});
        QCOMPARE(spellings.size(), 2);
        QCOMPARE(spellings.value(Library::identity(direct)), (QSet<QString> {viaLink, direct}));
        QVERIFY(Library::hiding({viaLink}, spellings).isEmpty());
        QVERIFY(Library::hiding({direct}, spellings).isEmpty());
        QCOMPARE(Library::hiding({single}, spellings), QSet<QString> {Library::identity(single)});
    }

    void nameOrder()
    {
        QVERIFY(Library::byName({"/a/gear2.scad", true}, {"/a/gear10.scad", true}));
        QVERIFY(!Library::byName({"/a/gear10.scad", true}, {"/a/gear2.scad", true}));
        QVERIFY(Library::byName({"/A/gear.scad", true}, {"/B/gear.scad", true}));
        QVERIFY(!Library::byName({"/A/gear.scad", true}, {"/A/gear.scad", true}));
    }

    // The library a user keeps: projects with src and dist, the library's own src, a project of
    // which only dist is left, names that need natural order, hidden items, scripts too deep to
    // be found, loose scripts added by hand, and the library reached through a link.
    void libraryScansToItsProjects()
    {
        QTemporaryDir temp;
        const QString lib = temp.filePath(QStringLiteral("L"));
        QVERIFY(make(lib,
            {"src/top.scad", "dist/top_wexa.scad", "Gear 10/src/lid.scad", "Gear 10/src/main.scad",
                "Gear 10/dist/main_wexa.scad", "Gear 10/dist/notes.txt", "Gear 2/src/gear10.scad",
                "Gear 2/src/Main.scad", "Gear 2/src/gear2.scad", "Gear 2/src/.secret.scad",
                "Gear 2/src/readme.md", "Old/dist/old_wexa.scad", ".hidden/src/h.scad",
                "Deep/A/src/y.scad", "Deep/x.scad", "loose.scad"}));
        const QStringList scanOrder = under(lib,
            {"src/top.scad", "dist/top_wexa.scad", "Gear 2/src/gear2.scad",
                "Gear 2/src/gear10.scad", "Gear 2/src/Main.scad", "Gear 10/src/main.scad",
                "Gear 10/src/lid.scad", "Gear 10/dist/main_wexa.scad", "Old/dist/old_wexa.scad"});
        QCOMPARE(Library::scan(lib), scanOrder);

        const QString link = temp.filePath(QStringLiteral("Linked"));
        QVERIFY(QFile::link(lib, link));
        QCOMPARE(Library::scan(link),
            under(link,
                {"src/top.scad", "dist/top_wexa.scad", "Gear 2/src/gear2.scad",
                    "Gear 2/src/gear10.scad", "Gear 2/src/Main.scad", "Gear 10/src/main.scad",
                    "Gear 10/src/lid.scad", "Gear 10/dist/main_wexa.scad",
                    "Old/dist/old_wexa.scad"}));
        QCOMPARE(Library::scan(link + QStringLiteral("/../Linked/.")), Library::scan(link));

        // The same files through the link and directly count once; a text file is dropped, a
        // listed script that is gone stays as missing.
        const QList<ScriptEntry> entries = Library::entries({lib, link},
            under(link, {"loose.scad", "gone.scad", "notes.txt", "Gear 10/src/main.scad"}));
        QCOMPARE(entries.size(), scanOrder.size() + 2);
        const QList<Project> projects = Library::projects(entries);
        QStringList names;
        for (const Project &project : projects)
            names.append(project.name);
        QCOMPARE(names, (QStringList {"Gear 2", "Gear 10", "gone", "L", "loose", "Old"}));

        const auto scriptsOf = [&](const QString &name) {
            QStringList paths;
            for (const Project &project : projects) {
                if (project.name == name) {
                    for (const ScriptEntry &entry : project.scripts)
                        paths.append(entry.path);
                }
            }
            return paths;
        };
        QCOMPARE(scriptsOf("Gear 10"),
            under(lib,
                {"Gear 10/src/main.scad", "Gear 10/src/lid.scad", "Gear 10/dist/main_wexa.scad"}));
        QCOMPARE(scriptsOf("Gear 2"),
            under(
                lib, {"Gear 2/src/gear2.scad", "Gear 2/src/gear10.scad", "Gear 2/src/Main.scad"}));
        QCOMPARE(scriptsOf("L"), under(lib, {"src/top.scad", "dist/top_wexa.scad"}));

        const Project &gone = projects.at(2);
        QCOMPARE(gone.id, link + QStringLiteral("/gone.scad"));
        QVERIFY(gone.missing());
        QCOMPARE(gone.folder, link);
        const Project &old = projects.at(5);
        QVERIFY(old.sourceMissing());
        QCOMPARE(old.id, lib + QStringLiteral("/Old"));
        QCOMPARE(old.folder, lib);

        // A project whose every script is hidden is left out unless hidden ones are shown.
        const QSet<QString> hidden {
            Library::identity(lib + QStringLiteral("/Old/dist/old_wexa.scad")),
            Library::identity(lib + QStringLiteral("/Gear 2/src/gear2.scad"))};
        QCOMPARE(Library::filter(projects, {}, {}, hidden, false).size(), projects.size() - 1);
        QCOMPARE(Library::filter(projects, {}, {}, hidden, true).size(), projects.size());
    }

    void scanEdges()
    {
        QTemporaryDir temp;
        const QString lib = temp.filePath(QStringLiteral("L"));
        QVERIFY(make(lib,
            {"dist/x_wexa.scad", "A/dist/a_wexa.scad", "B/src/dir.scad/inner.scad",
                "Linked/src/l.scad"}));
        // A folder named like a script counts (items are not tested for being files); the
        // library's own dist without its own src does not.
        QCOMPARE(Library::scan(lib),
            under(lib, {"A/dist/a_wexa.scad", "B/src/dir.scad", "Linked/src/l.scad"}));
        QCOMPARE(Library::scan(temp.filePath(QStringLiteral("nothing"))), QStringList());
        // A link to a project folder inside the library is not taken as a project folder.
        QVERIFY(QFile::link(lib + QStringLiteral("/Linked"), lib + QStringLiteral("/Alias")));
        QCOMPARE(Library::scan(lib).size(), 3);
    }

    void importsAndUnique()
    {
        QTemporaryDir temp;
        const QString project = temp.filePath(QStringLiteral("P"));
        QVERIFY(make(project, {"extra.scad", "src/main.scad", "Sub/src/s.scad", "b.txt"}));
        QCOMPARE(Library::imports(project),
            under(project, {"extra.scad", "src/main.scad", "Sub/src/s.scad"}));

        const QString real = temp.filePath(QStringLiteral("Real"));
        QVERIFY(make(real, {"x.scad"}));
        QVERIFY(QFile::link(real, temp.filePath(QStringLiteral("link"))));
        const QString viaLink = temp.filePath(QStringLiteral("link/x.scad"));
        QCOMPARE(Library::unique({viaLink, real + QStringLiteral("/x.scad"), viaLink}),
            QStringList {viaLink});
        // Two different missing scripts are two files.
        const QStringList missing {temp.filePath(QStringLiteral("gone/a.scad")),
            temp.filePath(QStringLiteral("gone/b.scad"))};
        QCOMPARE(Library::unique(missing), missing);
        QCOMPARE(Library::entries({}, missing).size(), 2);
    }

    void entriesOfFiles()
    {
        QTemporaryDir temp;
        QVERIFY(make(temp.path(), {"b.scad", "A.SCAD", "notes.txt"}));
        const QList<ScriptEntry> entries
            = Library::entries({}, under(temp.path(), {"b.scad", "notes.txt", "A.SCAD", "c.scad"}));
        QCOMPARE(entries,
            (QList<ScriptEntry> {{temp.filePath("A.SCAD"), true}, {temp.filePath("b.scad"), true},
                {temp.filePath("c.scad"), false}}));
    }
};

TOLVAN_TEST_MAIN(LibraryTest)
#include "tst_library.moc"
