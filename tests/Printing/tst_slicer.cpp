/*
 * Checks how a slicer's target text, which can name a desktop entry, an AppImage, a Flatpak or a
 * plain command, is classified, turned into an argument list and started with a model file.
 * initTestCase prepares the data folders, the model file and a desktop entry that later tests rely
 * on. The command tests compare argument lists without starting a program, while the launch tests
 * start a recorder and read back the arguments it received. The other tests cover the stored JSON
 * list and the choice of slicers from desktop entries.
 */
#include "Launch/LaunchTestSupport.h"
#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Launch/Applications.h"
#include "WexaCore/Printing/Slicer.h"
#include "WexaCore/Printing/SlicerCatalog.h"
#include "WexaCore/Support/RegularFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

using namespace LaunchTestSupport;

// Makes Slicer::Kind known to Qt's metatype system for the column in kinds_data. The macro has to
// stay outside namespaces.
Q_DECLARE_METATYPE(Slicer::Kind)

namespace {

// The name "Name" appears in the expected error sentences below, so changing it here breaks those
// rows. The id is random because no test that uses this helper compares it.
Slicer slicer(const QString &target)
{
    return {QUuid::createUuid(), QStringLiteral("Name"), target};
}

// Builds an entry in memory only, so the catalogue test does not depend on what is installed. Only
// id, names and MIME types vary; the command is the same for all.
DesktopEntry entry(const QString &id, const QString &name, const QStringList &mimeTypes)
{
    DesktopEntry entry;
    entry.id = id;
    entry.name = name;
    entry.displayName = name;
    entry.exec = QStringLiteral("app %f");
    entry.mimeTypes = mimeTypes;
    return entry;
}

} // namespace

// The temporary folder is shared by all tests and is deleted together with this object.
class TestSlicer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // The expected replacement for a leading "~".
    QString m_home;
    // The model file handed to the commands and launches under test.
    QString m_file;

private Q_SLOTS:
    // Qt Test calls this before the first test and before the _data slots, so those can already
    // use m_file and m_home.
    void initTestCase()
    {
        useDataFolders(m_root);
        // Read after useDataFolders, so that it matches the home folder in force while the tests
        // run.
        m_home = QDir::homePath();
        // The blanks, both kinds of quotes and "$HOME" would be changed by a shell or by a second
        // split into words. The path must reach the slicer as one untouched argument.
        m_file = m_root.filePath(QStringLiteral("my exports/part \"one\" 'x' $HOME.stl"));
        QVERIFY(TestFiles::write(m_file, "solid x\nendsolid x\n"));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // The row "an installed desktop entry" in commands_data depends on this ID and command
        // line, with %F replaced by the file.
        QVERIFY(writeEntry(data, "tolvan-slicer.desktop", "Tolvan Slicer", "tolvan-slicer --gui %F",
            "model/stl;"));
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Slicer::Kind>("kind");
        QTest::newRow("desktop file ID") << "PrusaSlicer.desktop" << Slicer::Kind::desktopEntry;
        // The trailing blank shows that the target is trimmed before its ending is looked at.
        QTest::newRow("desktop file path") << "~/x/a.desktop " << Slicer::Kind::desktopEntry;
        // The blank in the path must not split the target, or it would be taken for a command with
        // an argument.
        QTest::newRow("AppImage") << "/opt/Orca Slicer.AppImage" << Slicer::Kind::appImage;
        QTest::newRow("AppImage in lower case") << "/opt/orca.appimage" << Slicer::Kind::appImage;
        QTest::newRow("flatpak") << "flatpak run com.bambulab.BambuStudio" << Slicer::Kind::flatpak;
        // The program may be given with its folder; its file name decides.
        QTest::newRow("flatpak by path") << "/usr/bin/flatpak run x.Y" << Slicer::Kind::flatpak;
        // Only "flatpak run" starts an application, so other subcommands count as plain commands.
        QTest::newRow("flatpak without run") << "flatpak list" << Slicer::Kind::command;
        QTest::newRow("command") << "prusa-slicer --single-instance" << Slicer::Kind::command;
        QTest::newRow("empty") << "" << Slicer::Kind::command;
    }

    void kinds()
    {
        QFETCH(QString, target);
        QFETCH(Slicer::Kind, kind);
        QCOMPARE(slicer(target).kind(), kind);
    }

    // Unless an entry's placeholder or Flatpak's markers say otherwise, the file is simply the
    // last argument.
    void commands_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("command");
        const QString f = m_file;
        // Two blanks or a tab separate words just as one blank does, and produce no empty
        // arguments.
        QTest::newRow("runs of white space")
            << "/opt/tools/slice  --load\tcfg.ini"
            << QStringList {"/opt/tools/slice", "--load", "cfg.ini", f};
        // Quotes hold a word together and are themselves removed.
        QTest::newRow("a quoted path keeps its spaces")
            << "\"/opt/my slicer/slice\" --x \"a b\""
            << QStringList {"/opt/my slicer/slice", "--x", "a b", f};
        QTest::newRow("a bare program stays to be looked up")
            << "prusa-slicer --single-instance"
            << QStringList {"prusa-slicer", "--single-instance", f};
        QTest::newRow("a leading tilde") << "~/bin/slice" << QStringList {m_home + "/bin/slice", f};
        // Unlike in a shell, the tilde is expanded inside quotes too.
        QTest::newRow("a quoted tilde path")
            << "\"~/My Apps/slice\" -v" << QStringList {m_home + "/My Apps/slice", "-v", f};
        QTest::newRow("a tilde inside stays") << "/opt/a~b" << QStringList {"/opt/a~b", f};
        QTest::newRow("blanks at the ends") << "  /opt/s  \n" << QStringList {"/opt/s", f};
        // The whole target is the path, so its blanks need no quotes.
        QTest::newRow("an AppImage is one path")
            << "~/Apps/Orca Slicer 2.AppImage"
            << QStringList {m_home + "/Apps/Orca Slicer 2.AppImage", f};
        // Flatpak passes files between two "@@" markers into the sandbox, but only when
        // --file-forwarding comes before the application ID.
        QTest::newRow("a Flatpak forwards the file")
            << "flatpak run com.bambulab.BambuStudio"
            << QStringList {"flatpak", "run", "--file-forwarding", "com.bambulab.BambuStudio", "@@",
                   f, "@@"};
        // The option is not added a second time. Options before and after the application ID keep
        // their places, and the marked file goes last.
        QTest::newRow("a Flatpak that forwards already, with options")
            << "/usr/bin/flatpak run --file-forwarding --branch=stable org.x.Y --new"
            << QStringList {"/usr/bin/flatpak", "run", "--file-forwarding", "--branch=stable",
                   "org.x.Y", "--new", "@@", f, "@@"};
        QTest::newRow("an installed desktop entry")
            << "tolvan-slicer.desktop" << QStringList {"tolvan-slicer", "--gui", f};
    }

    void commands()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, command);
        QCOMPARE(slicer(target).command(m_file), command);
    }

    // An entry can be named by its path, outside the folders for installed ones. %u asks for a
    // URL, so the blanks in the file's path arrive as %20 and not as they are.
    void aDesktopEntryByItsPath()
    {
        const QString path = m_root.filePath(QStringLiteral("own/Some Slicer.desktop"));
        QVERIFY(TestFiles::write(path, "[Desktop Entry]\nType=Application\nName=S\nExec=s %u\n"));
        QCOMPARE(slicer(path).command(m_file),
            (QStringList {"s", QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded)}));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("sentence");
        // The sentence is the same for empty text, for blanks and for a quoted word with nothing
        // in it, which does yield a word but no program.
        const QString none = QStringLiteral("No command set for Name. Add one in Settings.");
        QTest::newRow("empty") << "" << none;
        QTest::newRow("blank") << " \t\n" << none;
        QTest::newRow("only an empty quoted word") << "\"\"" << none;
        QTest::newRow("an entry that is not installed")
            << "tolvan-none.desktop"
            << "Cannot start “Name”. Its application “tolvan-none.desktop” is not installed.";
        // The reason is taken from a real failed read of the same path, so the row does not spell
        // out the wording of that error.
        QTest::newRow("an entry file that is missing")
            << "/nonexistent/a.desktop"
            << "Cannot use the application entry “/nonexistent/a.desktop”. "
                + RegularFile::problem(RegularFile::read("/nonexistent/a.desktop", 1), 1);
    }

    // Both ways in must fail with the same sentence, so launching cannot report a bad target
    // differently from building its command.
    void refuses()
    {
        QFETCH(QString, target);
        QFETCH(QString, sentence);
        QCOMPARE(TestErrors::failureOf([&] { slicer(target).command(m_file); }), sentence);
        QCOMPARE(TestErrors::failureOf([&] { slicer(target).launch(m_file); }), sentence);
    }

    void launches_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        const QString f = m_file;
        // `program` is where the recording script is put; "$DIR" in the target stands for its
        // folder, which has a space in its name.
        QTest::newRow("a command with a quoted path")
            << "\"$DIR/slice\" --load \"a b.ini\""
            << "slice" << QStringList {"--load", "a b.ini", f};
        // The link lies in a folder on PATH and the target has no path at all, so this row tests
        // the lookup.
        QTest::newRow("a bare command found on PATH")
            << "tolvan-record-slicer --x"
            << "tolvan-record-slicer" << QStringList {"--x", f};
        QTest::newRow("an AppImage") << "$DIR/Slicer 1.AppImage"
                                     << "Slicer 1.AppImage" << QStringList {f};
        // The recorder is linked under the name "flatpak", so this row needs no Flatpak
        // installation.
        QTest::newRow("a Flatpak")
            << "flatpak run org.x.Slicer"
            << "flatpak" << QStringList {"run", "--file-forwarding", "org.x.Slicer", "@@", f, "@@"};
    }

    // Links the recorder under the row's program name, puts the link's folder first on PATH,
    // launches, and compares what the recorder was given.
    void launches()
    {
        QFETCH(QString, target);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        // A fresh folder for each row keeps an earlier row's record from being read as this one's.
        QTemporaryDir records;
        const Recorder recorder(records.path());
        QVERIFY(recorder.ready());
        const QString bin = m_root.filePath(QStringLiteral("bin folder"));
        // Removes the link left by the previous row, so that only this row's program can be found
        // there.
        QDir(bin).removeRecursively();
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QFile::link(recorder.program(), bin + QLatin1Char('/') + program));
        const QByteArray path = qgetenv("PATH");
        // The folder goes in front, so the link wins over an installed program of the same name.
        qputenv("PATH", QFile::encodeName(bin) + ":" + path);
        const QString failure = TestErrors::failureOf(
            [&] { slicer(QString(target).replace("$DIR", bin)).launch(m_file); });
        // PATH is restored before the first check, because a failing QCOMPARE returns at once and
        // would leave the changed PATH to the tests that follow.
        qputenv("PATH", path);
        QCOMPARE(failure, QStringLiteral("(nothing was thrown)"));
        // The slicer is a separate process, so launch can return before the arguments are
        // recorded.
        QVERIFY(recorder.waitForRun());
        QCOMPARE(recorder.arguments(), arguments);
    }

    void anInstalledEntryLaunches()
    {
        QTemporaryDir records;
        const Recorder recorder(records.path());
        QVERIFY(recorder.ready());
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        // The program is quoted because its path may hold blanks, which would otherwise split it
        // in the Exec line.
        QVERIFY(writeEntry(data, "tolvan-recorder.desktop", "Recorder",
            "\"" + recorder.program() + "\" --gui %f", "model/stl;"));
        slicer("tolvan-recorder.desktop").launch(m_file);
        QVERIFY(recorder.waitForRun());
        QCOMPARE(recorder.arguments(), (QStringList {"--gui", m_file}));
    }

    // A bare name is reported as missing from the search path, while a target with a path is
    // reported as a file that does not exist.
    void aMissingProgramIsReported()
    {
        QCOMPARE(TestErrors::failureOf([&] { slicer("tolvan-no-such-slicer --x").launch(m_file); }),
            QStringLiteral("Cannot start “Name”. The program “tolvan-no-such-slicer” is not on the "
                           "search path."));
        QCOMPARE(TestErrors::failureOf([&] { slicer("/nonexistent/S.AppImage").launch(m_file); }),
            QStringLiteral("Cannot start “Name”. “/nonexistent/S.AppImage” does not exist."));
    }

    void theStoredListRoundTrips()
    {
        // The second slicer has an empty target, which must survive storage although it cannot be
        // launched.
        const QList<Slicer> slicers {
            {QUuid::createUuid(), "PrusaSlicer", "PrusaSlicer.desktop"},
            {QUuid::createUuid(), "Command", ""},
        };
        const QJsonArray json = Slicer::listToJson(slicers);
        // Ids are stored in upper case and without braces, whereas Qt writes them in lower case.
        QCOMPARE(json.at(0).toObject().value("id").toString(),
            slicers.at(0).id.toString(QUuid::WithoutBraces).toUpper());
        // Going through text and back shows that the list survives as it is stored, not just as
        // values in memory.
        const QJsonDocument stored = QJsonDocument::fromJson(QJsonDocument(json).toJson());
        QCOMPARE(Slicer::listFromJson(stored.array()), slicers);
        // An empty list is a valid result and differs from the missing result that stands for an
        // unreadable list.
        QCOMPARE(Slicer::listFromJson(QJsonArray {}), QList<Slicer> {});
    }

    void aDamagedStoredListIsUnreadable_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A valid element beside a broken one shows that a single bad element makes the whole list
        // unreadable, instead of being skipped.
        const QByteArray good
            = R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"A","target":"a"})";
        QTest::newRow("one element lacks target")
            << "[" + good + R"(,{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FE","name":"B"}])";
        QTest::newRow("a name that is not text") << "[" + good
                + R"(,{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FE","name":1,"target":""}])";
        QTest::newRow("an id that is not a UUID")
            << QByteArray(R"([{"id":"x","name":"A","target":"a"}])");
        QTest::newRow("an element that is not an object") << "[" + good + ",3]";
        QTest::newRow("not a list") << good;
    }

    void aDamagedStoredListIsUnreadable()
    {
        QFETCH(QByteArray, json);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // Guards the rows themselves: a typing error in their JSON would otherwise look like a
        // rejection by listFromJson.
        QVERIFY(!document.isNull());
        // The row "not a list" holds an object at the top, so both forms have to be passed on.
        const QJsonValue value
            = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        QVERIFY(!Slicer::listFromJson(value));
    }

    // Entries that open only G-code or images are left out, even one named "PrusaSlicer". A name
    // is matched loosely and replaced by the catalogue's own, so "Bambu-Studio" becomes "Bambu
    // Studio" and "UltiMaker Cura" becomes "Cura". Of two PrusaSlicer entries that open models,
    // one is kept. The result does not follow the order of the entries.
    void theCatalogueSeedsFromEntriesThatOpenModels()
    {
        const QList<DesktopEntry> entries {
            entry("PrusaGcodeviewer.desktop", "Prusa GCode viewer", {"text/x.gcode"}),
            entry("prusa-viewer.desktop", "PrusaSlicer", {"text/x.gcode"}),
            entry("com.ultimaker.cura.desktop", "UltiMaker Cura", {"model/stl"}),
            entry("PrusaSlicer.desktop", "PrusaSlicer", {"application/vnd.ms-3mfdocument"}),
            entry("com.prusa3d.PrusaSlicer.desktop", "PrusaSlicer", {"model/stl"}),
            entry("BambuStudio.desktop", "Bambu-Studio", {"model/3mf"}),
            entry("superslicer.desktop", "SuperSlicer", {"image/png"}),
        };
        const QList<Slicer> slicers = SlicerCatalog::installed(entries);
        QStringList seen;
        for (const Slicer &slicer : slicers) {
            QVERIFY(!slicer.id.isNull());
            seen << slicer.name + " = " + slicer.target;
        }
        QCOMPARE(seen,
            (QStringList {"Bambu Studio = BambuStudio.desktop", "PrusaSlicer = PrusaSlicer.desktop",
                "Cura = com.ultimaker.cura.desktop"}));
        // Each call creates new ids, so seeding twice does not give equal slicers.
        QVERIFY(slicers.at(0).id != SlicerCatalog::installed(entries).at(0).id);
    }

    // Uses the real application lookup instead of built entries, so PrusaSlicer.desktop must be
    // found there with prusa-slicer as its program.
    void theInstalledPrusaSlicerIsSeeded()
    {
        const QList<Slicer> slicers = SlicerCatalog::installed(Applications::installed());
        const auto prusa = std::find_if(slicers.cbegin(), slicers.cend(),
            [](const Slicer &slicer) { return slicer.name == "PrusaSlicer"; });
        // Must come before the iterator is used, since a missing slicer leaves it at the end of
        // the list.
        QVERIFY(prusa != slicers.cend());
        QCOMPARE(prusa->target, QStringLiteral("PrusaSlicer.desktop"));
        QCOMPARE(prusa->command(m_file), (QStringList {"prusa-slicer", m_file}));
    }
};

TOLVAN_TEST_MAIN(TestSlicer)
#include "tst_slicer.moc"
