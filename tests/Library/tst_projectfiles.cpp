/*
 * Checks how a project folder is made from a name and how an existing one is copied, mostly on
 * real files in a temporary folder. A test lays out a tree, calls ProjectScaffold or ProjectCopy,
 * and compares the returned script path, the folder listings and the file contents with what it
 * expects. Calls that must fail go through refusal, which hands back the message to compare, and
 * the folder is then listed to find leftovers. Each test builds its own tree, so the order they
 * run in does not matter. The scaffold build test needs an openscad program on the PATH.
 */
#include "TolvanTest.h"

#include "LibraryFixture.h"

#include "WexaCore/Library/ProjectCopy.h"
#include "WexaCore/Library/ProjectScaffold.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Support/ModelError.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using LibraryFixture::make;
using LibraryFixture::refusal;
using TestFiles::read;

namespace {

// The Hidden and System flags make dot files, pipes, sockets and broken links show up, so a
// leftover of any of these kinds fails a comparison. QDir::Name without IgnoreCase puts capitals
// before small letters, which is why the expected lists have README.md ahead of docs.
QStringList itemsIn(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs every private slot as a test, and feeds a slot from the one with the same name plus
// _data. Renaming slug without slug_data would leave its QFETCH calls without rows.
class ProjectFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slug_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("words") << "Big Gear 2"
                               << "big-gear-2";
        QTest::newRow("accent") << QString::fromUtf8("Café Tray") << QString::fromUtf8("café-tray");
        // A name without a letter or digit leaves nothing to build a slug from, so the fixed word
        // "model" takes its place.
        QTest::newRow("punctuation only") << "!?.,"
                                          << "model";
        QTest::newRow("dashes and spaces") << " - -- - "
                                           << "model";
        // Two project names can share one slug: Box-1 and Box 1 both give box-1. A slug therefore
        // cannot serve as a unique key for a project.
        QTest::newRow("punctuation differs") << "Box-1"
                                             << "box-1";
        QTest::newRow("punctuation differs 2") << "Box 1"
                                               << "box-1";
        QTest::newRow("cut at 40")
            << QString(50, QLatin1Char('a')) << QString(40, QLatin1Char('a'));
        // The cut comes after the spaces have become dashes, and the end is not trimmed again.
        // Here 39 letters, a dash and b make 41 characters, and cutting to 40 drops the b and
        // leaves the dash last.
        QTest::newRow("dash at the 40th place stays") << QString(39, QLatin1Char('a'))
                + QStringLiteral(" b") << QString(39, QLatin1Char('a')) + "-";
    }
    void slug()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(ProjectScaffold::slug(name), slug);
    }

    // The starter script builds with the real OpenSCAD, and its four parameters are sliders.
    void scaffoldWritesAWorkingProject()
    {
        QTemporaryDir temp;
        QVERIFY(QDir().mkpath(temp.filePath("Lib/sub")));
        // The name is typed with outer spaces and the folder with a "sub/.." detour. Both must be
        // tidied before the path is built, or the result would differ from the plain Lib/Big Gear
        // 2 below.
        const QString script
            = ProjectScaffold::create("  Big Gear 2 ", temp.filePath("Lib/sub/.."));
        const QString project = temp.filePath("Lib/Big Gear 2");
        QCOMPARE(script, project + "/src/main.scad");
        QCOMPARE(script, ProjectScaffold::path("Big Gear 2", temp.filePath("Lib")));
        QCOMPARE(itemsIn(project),
            (QStringList {".claude", "AGENTS.md", "README.md", "docs", "exports", "pics", "src"}));
        QCOMPARE(QString::fromUtf8(read(script)), ProjectScaffold::starter("Big Gear 2"));
        QVERIFY(!read(script).endsWith('\n'));
        const QString readme = QString::fromUtf8(read(project + "/README.md"));
        QVERIFY(readme.startsWith("# Big Gear 2\n"));
        // Commands and the skill folder use the slug, while headings keep the name as typed. The
        // slug has no spaces, so the path in the command needs no quoting.
        QVERIFY(readme.contains("`openscad -o /tmp/big-gear-2.stl src/main.scad`."));
        QVERIFY(QString::fromUtf8(read(project + "/AGENTS.md"))
                    .startsWith("# Working on Big Gear 2\n"));
        const QString skill
            = QString::fromUtf8(read(project + "/.claude/skills/big-gear-2/SKILL.md"));
        QVERIFY(skill.startsWith("---\nname: big-gear-2\ndescription: Work on the Big Gear 2 "
                                 "OpenSCAD model"));

        const ScriptSchema schema = ScadParser::parse(ProjectScaffold::starter("Big Gear 2"));
        QCOMPARE(schema.parameters.size(), 4);
        // The ranges are minimum, maximum and step, in the order the parameters stand in the
        // starter script. Changing a slider or the order in the starter means changing this list
        // too.
        const QList<ParamKind::Range> ranges {{10, 200, 1}, {10, 200, 1}, {2, 200, 1}, {0, 20, 1}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(schema.parameters.at(i).kind.type(), ParamKind::Type::slider);
            QCOMPARE(schema.parameters.at(i).kind.range(), ranges.at(i));
        }
        QCOMPARE(schema.parameters.at(3).desc, QStringLiteral("rounded corners"));

        QProcess openscad;
        // The -D option sets radius from the command line and leaves the script file alone. The
        // value 20 equals the top of the last range in the list above, so the build is tried at an
        // extreme and not just with the defaults.
        openscad.start("openscad",
            {"-o", temp.filePath("out.stl"), "--export-format", "binstl", "-D", "radius=20",
                script});
        QVERIFY(openscad.waitForFinished(60000));
        const QByteArray log = openscad.readAllStandardError();
        // OpenSCAD can finish with exit code 0 and still print warnings, so the log is searched as
        // well. On failure the whole log becomes the test's message.
        QVERIFY2(openscad.exitCode() == 0 && !log.contains("ERROR") && !log.contains("WARNING"),
            log.constData());
        // A binary STL starts with an 80-byte header and a 4-byte triangle count, so a file of 84
        // bytes holds no triangles. A larger one has some geometry in it.
        QVERIFY(QFileInfo(temp.filePath("out.stl")).size() > 84);
    }

    void scaffoldRefusals()
    {
        QTemporaryDir temp;
        QVERIFY(make(temp.path(), {"file.txt"}));
        QVERIFY(QDir().mkdir(temp.filePath("Taken")));
        QCOMPARE(refusal([&] { ProjectScaffold::create("", temp.path()); }),
            QStringLiteral("A project needs a name."));
        QCOMPARE(refusal([&] { ProjectScaffold::create("X", temp.filePath("none")); }),
            temp.filePath("none") + " does not exist. Pick a folder that does.");
        QCOMPARE(refusal([&] { ProjectScaffold::create("X", temp.filePath("file.txt")); }),
            temp.filePath("file.txt") + " is a file, not a folder.");
        // An existing folder is refused even when it is empty, as Taken is here, and the listing
        // afterwards shows that nothing was written into it.
        QCOMPARE(refusal([&] { ProjectScaffold::create("Taken", temp.path()); }),
            QStringLiteral("A project called Taken is already in that folder. Pick another name."));
        QVERIFY(itemsIn(temp.filePath("Taken")).isEmpty());
    }

    // A scaffold that fails partway, here at a path past the system's limit, takes away what it
    // made and nothing else; a NUL in the name is refused before anything is made.
    void scaffoldThatFailsLeavesNothing()
    {
        QTemporaryDir temp;
        const QString name = QStringLiteral("Big Gear");
        // The project's path: its starter script can be written, its skill cannot.
        const qsizetype wanted = 4056 - 1 - name.size();
        // The sum is worked out backwards: 4056 less one slash and the 8 letters of "Big Gear"
        // leaves 4047 for the parent. The starter script adds the 14 characters of /src/main.scad
        // and ends at 4070. A different name, slug or file layout shifts which write fails first.
        QString parent = temp.path();
        // Each round adds a slash and at most 200 letters, because a single folder name may not
        // pass 255 bytes on common file systems. A round needs room for two characters, so when
        // 202 are left, 201 are added and the path ends one short of the target.
        while (wanted - parent.size() >= 2)
            parent += QLatin1Char('/')
                + QString(qMin<qsizetype>(wanted - parent.size() - 1, 200), 'd');
        QVERIFY(QDir().mkpath(parent));
        // The neighbouring project is there to show that the clean-up removes the failed project
        // alone and does not touch the rest of the parent folder.
        QVERIFY(make(parent, {"Other/src/main.scad"}));
        const QString message = refusal([&] { ProjectScaffold::create(name, parent); });
        QVERIFY2(message.startsWith("Could not write the project in "), qPrintable(message));
        QCOMPARE(itemsIn(parent), QStringList {"Other"});
        QCOMPARE(itemsIn(parent + "/Other/src"), QStringList {"main.scad"});

        const QString lib = temp.filePath("Lib");
        QVERIFY(QDir().mkpath(lib));
        QCOMPARE(refusal([&] {
            ProjectScaffold::create(QStringLiteral("x") + QChar(0) + QStringLiteral("y"), lib);
        }),
            QStringLiteral("A project name cannot hold control characters, such as a tab, a line "
                           "break or NUL. Type it without them."));
        QVERIFY(itemsIn(lib).isEmpty());
    }

    // What the application leaves beside the scripts in src when it is killed (parse checks'
    // copies and echoes, plate wrappers, atomic writes' temporary files) is no file of the
    // user's: the copy leaves it behind, and writes values files for the scripts alone.
    void copyTakesTheUsersFilesOnly()
    {
        QTemporaryDir temp;
        const QString source = temp.filePath("L/Gear");
        const QString uuid = QStringLiteral("0F8E2C3A-5B6D-4E7F-8A9B-0C1D2E3F4A5B");
        // The last names of src are close to the application's own patterns but belong to the
        // user: .draft.scad and .main.scad.backup begin with a dot, yet must be copied. Leftovers
        // are also placed in docs and at the top level, so the filter has to work at every depth.
        QVERIFY(make(source,
            {"src/main.scad", "src/.main.parsecheck-" + uuid + ".scad",
                "src/.main.parsecheck-" + uuid + ".txt", "src/.main-plate-2-AbCdEf.scad",
                "src/.main.scad.tolvan-aB3dE9", "src/.main.values.json.tolvan-Q1w2E3",
                "src/.draft.scad", "src/.main.scad.backup", "docs/notes.md",
                "docs/.notes.md.tolvan-x7Y8z9", ".README.md.tolvan-k2L3m4", "README.md"}));
        const QString copy = ProjectCopy::duplicate(source, "Cog", temp.filePath("L"));
        QCOMPARE(copy, temp.filePath("L/Cog/src/main.scad"));
        // main.scad gets a values file, but .draft.scad does not: a hidden script is copied
        // without being treated as one of the project's scripts.
        QCOMPARE(itemsIn(temp.filePath("L/Cog/src")),
            (QStringList {".draft.scad", ".main.scad.backup", "main.scad", "main.values.json"}));
        QCOMPARE(itemsIn(temp.filePath("L/Cog/docs")), QStringList {"notes.md"});
        QCOMPARE(itemsIn(temp.filePath("L/Cog")), (QStringList {"README.md", "docs", "src"}));
        // All eight items are still in the source, so skipping a leftover does not delete it.
        QCOMPARE(itemsIn(source + "/src").size(), 8);
    }

    void copyTakesTheRightItems()
    {
        QTemporaryDir temp;
        const QString source = temp.filePath("L/Gear");
        QVERIFY(make(source,
            {"src/main.scad", "src/b.scad", "docs/notes.md", ".claude/x/SKILL.md", "README.md",
                ".hidden-file", "exports/a.stl", "pics/p.jpg", "dist/main_wexa.scad", ".git/HEAD",
                "other/x.txt"}));
        // Settings that are written with the default state read back as not editable, as the check
        // on the source further down shows. Only the width is set here, so that the copy has a
        // value to carry over.
        ScriptSettings locked;
        locked.values.insert("width", ParamValue::number(42));
        locked.write(source + "/src/b.scad");

        // The source may be given as a script inside the project. The whole project is copied all
        // the same, and the path returned is that of main.scad, not of the b.scad that was passed
        // in.
        const QString copy
            = ProjectCopy::duplicate(source + "/src/b.scad", " Cog ", temp.filePath("L"));
        QCOMPARE(copy, temp.filePath("L/Cog/src/main.scad"));
        // exports, pics, dist, .git and the unknown folder other stay behind, while loose files at
        // the top level come along, hidden ones included.
        QCOMPARE(itemsIn(temp.filePath("L/Cog")),
            (QStringList {".claude", ".hidden-file", "README.md", "docs", "src"}));
        QCOMPARE(itemsIn(temp.filePath("L/Cog/src")),
            (QStringList {"b.scad", "b.values.json", "main.scad", "main.values.json"}));
        // The copy keeps the values but drops the lock, so the user can change the new project at
        // once. main.scad had no values file in the source and gets an editable one as well.
        const ScriptSettings::Loaded b = ScriptSettings::read(temp.filePath("L/Cog/src/b.scad"));
        QVERIFY(b.settings.editable);
        QCOMPARE(b.settings.values, locked.values);
        QVERIFY(ScriptSettings::read(temp.filePath("L/Cog/src/main.scad")).settings.editable);
        // The source is only read.
        QVERIFY(!ScriptSettings::read(source + "/src/b.scad").settings.editable);
        // Besides the result, nothing may remain in the library folder, such as a half-built copy
        // under another name.
        QCOMPARE(itemsIn(temp.filePath("L")), (QStringList {"Cog", "Gear"}));

        // The project folder itself is a source too.
        QCOMPARE(ProjectCopy::duplicate(source, "Cog 2", temp.filePath("L")),
            temp.filePath("L/Cog 2/src/main.scad"));
    }

    void copyChoosesItsScript()
    {
        QTemporaryDir temp;
        // With no main.scad, the first script in case-sensitive name order is returned. Z.scad
        // comes before a.scad because capitals sort first.
        QVERIFY(make(temp.filePath("P"), {"src/b.scad", "src/a.scad", "src/Z.scad"}));
        QCOMPARE(ProjectCopy::duplicate(temp.filePath("P"), "Q", temp.path()),
            temp.filePath("Q/src/Z.scad"));
        // The .scad ending is recognised in any letter case, and the name keeps its spelling in
        // the copy.
        QVERIFY(make(temp.filePath("R"), {"src/Model.SCAD", "src/notes.txt"}));
        QCOMPARE(ProjectCopy::duplicate(temp.filePath("R"), "S", temp.path()),
            temp.filePath("S/src/Model.SCAD"));
    }

    // Links are copied as links and never followed; pipes and sockets are left behind, so the
    // copy neither blocks nor pulls in what lies outside the project.
    void copyKeepsLinksAndSkipsSpecialFiles()
    {
        QTemporaryDir temp;
        const QString source = temp.filePath("P");
        QVERIFY(make(
            temp.path(), {"outside/secret.txt", "outside/shared.scad", "outside/values.json"}));
        QVERIFY(make(source, {"src/main.scad", "docs/a.md"}));
        // The relative target still resolves after copying, because Q/src lies as deep below the
        // temporary folder as P/src does.
        QVERIFY(QFile::link("../../outside/shared.scad", source + "/src/shared.scad"));
        QVERIFY(QFile::link(temp.filePath("outside"), source + "/docs/outside"));
        QVERIFY(
            QFile::link(temp.filePath("outside/values.json"), source + "/src/main.values.json"));
        QVERIFY(QFile::link(temp.filePath("outside/secret.txt"), source + "/secret-link.txt"));
        // This pipe has a script's name, so checking the ending alone is not enough. Opening a
        // pipe for reading waits for a writer, and with none here the test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(source + "/src/pipe.scad").constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(source + "/docs/pipe").constData(), 0600), 0);
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(source + "/docs/socket");
        // A socket path has to fit the small fixed array in sockaddr_un with room for the closing
        // NUL, which the zeroed address supplies. A long temporary folder makes the test fail here
        // instead of overrunning the array.
        QVERIFY(socketPath.size() < qsizetype(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);

        const QString copy = ProjectCopy::duplicate(source, "Q", temp.path());
        ::close(sock);
        QCOMPARE(copy, temp.filePath("Q/src/main.scad"));
        const QString q = temp.filePath("Q");
        // The linked script counts as a script and gets its own values file, written beside the
        // link in the copy and not beside the target.
        QCOMPARE(itemsIn(q + "/src"),
            (QStringList {"main.scad", "main.values.json", "shared.scad", "shared.values.json"}));
        QCOMPARE(QFileInfo(q + "/src/shared.scad").symLinkTarget(),
            temp.filePath("outside/shared.scad"));
        QCOMPARE(QFile::symLinkTarget(q + "/docs/outside"), temp.filePath("outside"));
        QVERIFY(QFileInfo(q + "/docs/outside").isSymLink());
        QVERIFY(QFileInfo(q + "/secret-link.txt").isSymLink());
        QCOMPARE(itemsIn(q + "/docs"), (QStringList {"a.md", "outside"}));
        // The values file that was a link became the copy's own file; the outside one is as
        // it was.
        QVERIFY(!QFileInfo(q + "/src/main.values.json").isSymLink());
        QVERIFY(ScriptSettings::read(q + "/src/main.scad").settings.editable);
        QCOMPARE(read(temp.filePath("outside/values.json")), QByteArray("cube(1);\n"));
    }

    void copyRefusals()
    {
        QTemporaryDir temp;
        QVERIFY(make(temp.path(),
            {"L/P/src/main.scad", "L/P/dist/main_wexa.scad", "L/Q/src/notes.txt", "L/Taken/x",
                "L/loose.scad", "elsewhere/src/main.scad"}));
        const QString lib = temp.filePath("L");
        // A script in dist is not accepted as a way into the project, although its parent P is
        // one.
        QCOMPARE(refusal([&] { ProjectCopy::duplicate(lib + "/P/dist/main_wexa.scad", "N", lib); }),
            QStringLiteral(
                "main_wexa.scad is not in a project folder, so there is nothing to copy."));
        QCOMPARE(refusal([&] { ProjectCopy::duplicate(lib + "/Gone/src/main.scad", "N", lib); }),
            lib + "/Gone is not there any more.");
        QCOMPARE(refusal([&] { ProjectCopy::duplicate(lib + "/P", "N", lib + "/none"); }),
            lib + "/none is not a folder that exists. Pick one that does.");
        QCOMPARE(refusal([&] { ProjectCopy::duplicate(lib + "/P", "Taken", lib); }),
            QStringLiteral("A project called Taken is already in L. Pick another name."));
        QCOMPARE(refusal([&] { ProjectCopy::duplicate(lib + "/Q", "N", lib); }),
            QStringLiteral("Q has no .scad file in src, so there is nothing to copy."));
        // The first attempt fails while the Linked folder does not exist, and the second half then
        // makes the folder and the link.
        QVERIFY(QFile::link(temp.filePath("elsewhere/src"), lib + "/Linked/src")
            || (QDir().mkpath(lib + "/Linked")
                && QFile::link(temp.filePath("elsewhere/src"), lib + "/Linked/src")));
        // A src folder that is itself a link is refused. Links inside src can be kept as links,
        // but here all the scripts would lie outside the project.
        QVERIFY(refusal([&] {
            ProjectCopy::duplicate(lib + "/Linked", "N", lib);
        }).contains("symbolic link"));
        // No failure leaves a new item behind, not even the staging folder.
        QCOMPARE(itemsIn(lib), (QStringList {"Linked", "P", "Q", "Taken", "loose.scad"}));
    }
};

// The .moc file has to be included after the class, because Q_OBJECT stands in a .cpp file and
// moc's output needs the full class definition.
TOLVAN_TEST_MAIN(ProjectFilesTest)
#include "tst_projectfiles.moc"
