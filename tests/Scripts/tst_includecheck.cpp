#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Scripts/IncludeCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>

namespace {

QStringList namesOf(const QList<IncludedFile> &files, const QString &root)
{
    QStringList names;
    for (const IncludedFile &file : files)
        names.append(QDir(root).relativeFilePath(file.name));
    return names;
}

} // namespace

class IncludeCheckTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString at(const QString &relative) const { return m_root.filePath(relative); }
    QStringList libraries() const { return {at("lib1"), at("lib2")}; }

    QList<IncludedFile> closureOf(const QString &text, QStringList *problems = nullptr) const
    {
        return IncludeCheck::closure(at("project/main.scad"), text, libraries(), problems);
    }

private Q_SLOTS:
    void cleanup()
    {
        for (const QString &name :
            QDir(m_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            QDir(at(name)).removeRecursively() || QFile::remove(at(name));
    }

    void libraryPathsAreOpenScadsOnLinux()
    {
        QProcessEnvironment environment;
        environment.insert("OPENSCADPATH", "/opt/a/../b::relative/lib:");
        const QStringList paths
            = IncludeCheck::libraryPaths(environment, "/home/me", "/usr/bin/openscad");
        QCOMPARE(paths,
            (QStringList {"/opt/b", QDir::current().filePath("relative/lib"),
                "/home/me/.local/share/OpenSCAD/libraries", "/usr/share/openscad/libraries"}));
        QCOMPARE(IncludeCheck::libraryPaths({}, "/home/me"),
            QStringList {"/home/me/.local/share/OpenSCAD/libraries"});
        // The advice for a missing include names the folders searched, in their order.
        const QString advice = IncludeCheck::whereToInstall();
        const QString user = QString(paths[2]).replace("/home/me", "~");
        QVERIFY2(advice.indexOf("OPENSCADPATH") < advice.indexOf(user)
                && advice.indexOf(user) < advice.indexOf("installed with OpenSCAD")
                && advice.indexOf("OPENSCADPATH") >= 0,
            qPrintable(advice));
    }

    // The real OpenSCAD finds the same file through the same folders.
    void openscadSearchesTheSameFolders()
    {
        const QString openscad = QStandardPaths::findExecutable("openscad");
        QVERIFY2(!openscad.isEmpty(), "openscad is needed for this test");
        const QString home = QDir::homePath(); // the test's own temporary home
        QVERIFY(TestFiles::write(home + "/.local/share/OpenSCAD/libraries/shapes/knob.scad",
            "echo(\"user library\");\n"));
        QVERIFY(TestFiles::write(at("extra/parts/bolt.scad"), "echo(\"from OPENSCADPATH\");\n"));
        const QString script = at("project/main.scad");
        const QByteArray text = "include <shapes/knob.scad>\ninclude <parts/bolt.scad>\n";
        QVERIFY(TestFiles::write(script, text));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("OPENSCADPATH", at("extra"));
        const QStringList paths = IncludeCheck::libraryPaths(environment, home, openscad);
        QCOMPARE(namesOf(IncludeCheck::closure(script, text, paths), home),
            (QStringList {".local/share/OpenSCAD/libraries/shapes/knob.scad",
                QDir(home).relativeFilePath(at("extra/parts/bolt.scad"))}));

        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(openscad, {"-o", at("out.echo"), "--export-format", "echo", script});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(TestFiles::read(at("out.echo")),
            QByteArray("ECHO: \"user library\"\nECHO: \"from OPENSCADPATH\"\n"));
    }

    void includeNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("first of two on a line")
            << "include <a.scad> include <b.scad>" << QStringList {"a.scad"};
        QTest::newRow("no space before the bracket") << "use<x.scad>" << QStringList {"x.scad"};
        QTest::newRow("upper case keyword") << "Include <x.scad>" << QStringList();
        QTest::newRow("assignment that starts like use") << "user = 1;" << QStringList();
        QTest::newRow("spaces kept") << "include < x.scad >" << QStringList {" x.scad "};
        QTest::newRow("line comment") << "// include <x.scad>" << QStringList();
        QTest::newRow("inside a block comment")
            << "/*\ninclude <x.scad>\n*/" << QStringList {"x.scad"};
        QTest::newRow("repeats and CR kept apart") << "\tuse <a.scad>\r\ninclude <a.scad>\n"
                                                   << QStringList {"a.scad", "a.scad"};
    }

    void includeNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QCOMPARE(IncludeCheck::includeNames(text), names);
    }

    void closureFollowsIncludesDepthFirst()
    {
        QVERIFY(TestFiles::write(at("project/a.scad"), "include <b.scad>\nuse <shared.scad>\n"));
        QVERIFY(TestFiles::write(at("project/b.scad"), "include <./sub/c.scad>\n"));
        QVERIFY(TestFiles::write(at("project/sub/c.scad"), "// c\n"));
        QVERIFY(TestFiles::write(at("project/shared.scad"), "// beside the script\n"));
        QVERIFY(TestFiles::write(at("lib1/shared.scad"), "// library copy\n"));
        QVERIFY(TestFiles::write(at("lib2/only2.scad"), "// second library\n"));
        QStringList problems;
        const QList<IncludedFile> files = closureOf(
            "include <a.scad>\nuse <shared.scad>\ninclude <./a.scad>\nuse <only2.scad>\n"
            "include <missing.scad>\n",
            &problems);
        QCOMPARE(namesOf(files, m_root.path()),
            (QStringList {"project/a.scad", "project/b.scad", "project/sub/c.scad",
                "project/shared.scad", "lib2/only2.scad"}));
        QCOMPARE(files[2].text, QStringLiteral("// c\n"));
        QVERIFY(problems.isEmpty());
    }

    void cyclesEndAndAreNamed()
    {
        QVERIFY(TestFiles::write(at("project/a.scad"), "include <b.scad>\n"));
        QVERIFY(TestFiles::write(at("project/b.scad"), "include <a.scad>\n"));
        QStringList problems;
        QCOMPARE(namesOf(closureOf("include <a.scad>\n", &problems), m_root.path()),
            (QStringList {"project/a.scad", "project/b.scad"}));
        QCOMPARE(problems,
            QStringList {"“" + at("project/b.scad") + "” includes “" + at("project/a.scad")
                + "”, which leads back to it; each file is read once."});
    }

    // None of these may block or be read whole; each is reported and passed over.
    void onlyRegularFilesOfBoundedSizeAreRead()
    {
        QDir().mkpath(at("project"));
        QVERIFY(::mkfifo(QFile::encodeName(at("project/pipe.scad")).constData(), 0600) == 0);
        QDir().mkpath(at("project/folder.scad"));
        QVERIFY(TestFiles::write(at("lib1/folder.scad"), "// the library's file\n"));
        QFile huge(at("project/huge.scad"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(IncludeCheck::maxFileSize + 1)); // sparse: costs no disk
        huge.close();
        QVERIFY(TestFiles::write(at("project/latin1.scad"), "// caf\xe9\ninclude <hidden.scad>\n"));
        QVERIFY(
            TestFiles::write(at("project/hidden.scad"), "// only reached through latin1.scad\n"));

        QStringList problems;
        const QList<IncludedFile> files
            = closureOf("include <pipe.scad>\ninclude </dev/zero>\ninclude <folder.scad>\n"
                        "include <huge.scad>\ninclude <latin1.scad>\n",
                &problems);
        QCOMPARE(namesOf(files, m_root.path()), QStringList {"lib1/folder.scad"});
        QCOMPARE(problems,
            (QStringList {"“" + at("project/pipe.scad")
                    + "” is not a regular file, so “pipe.scad” was not read from there.",
                "“/dev/zero” is not a regular file, so “/dev/zero” was not read "
                "from there.",
                "“" + at("project/folder.scad")
                    + "” is not a regular file, so “folder.scad” was not read from "
                      "there.",
                "“" + at("project/huge.scad") + "” is larger than 8 MB, so it was not read.",
                "“" + at("project/latin1.scad") + "” is not UTF-8 text, so it was not read."}));
    }

    void absoluteNamesAreKeptAsTheyAre()
    {
        QVERIFY(TestFiles::write(at("elsewhere/abs.scad"), "// absolute\n"));
        QVERIFY(TestFiles::write(
            at("project") + at("elsewhere/abs.scad"), "// joined onto the folder\n"));
        const QList<IncludedFile> files = closureOf("include <" + at("elsewhere/abs.scad") + ">\n");
        QCOMPARE(namesOf(files, m_root.path()), QStringList {"elsewhere/abs.scad"});
        QCOMPARE(IncludeCheck::unresolved({at("elsewhere/abs.scad"), at("nowhere.scad")},
                     at("project/main.scad"), libraries()),
            QStringList {at("nowhere.scad")});
    }

    // A build from the closure must change when a mesh or image it imports changes.
    void importedFilesAreListedWithTheirDigest()
    {
        QVERIFY(TestFiles::write(at("project/part.stl"), "solid one\nendsolid one\n"));
        QVERIFY(TestFiles::write(at("project/map.png"), "not really a png"));
        QVERIFY(
            TestFiles::write(at("lib1/parts.scad"), "module p() import(\"parts/inner.stl\");\n"));
        QVERIFY(TestFiles::write(at("lib1/parts/inner.stl"), "solid lib\nendsolid lib\n"));
        QVERIFY(TestFiles::write(at("project/beside.svg"), "<svg/>"));
        QVERIFY(TestFiles::write(at("lib1/usesbeside.scad"), "import(file = \"beside.svg\");\n"));
        const QString text = "import(\"part.stl\");\nsurface(file = \"map.png\", center = true);\n"
                             "// import(\"commented.stl\");\nuse <parts.scad>\n"
                             "include <usesbeside.scad>\nimport(\"part.stl\");\n";
        const QList<IncludedFile> first = closureOf(text);
        QCOMPARE(namesOf(first, m_root.path()),
            (QStringList {"project/part.stl", "project/map.png", "lib1/parts.scad",
                "lib1/parts/inner.stl", "lib1/usesbeside.scad", "project/beside.svg"}));
        QCOMPARE(first[0].kind, IncludedFile::Kind::imported);
        QCOMPARE(first[0].text,
            QString::fromLatin1(
                QCryptographicHash::hash("solid one\nendsolid one\n", QCryptographicHash::Sha256)
                    .toHex()));
        QVERIFY(TestFiles::write(at("project/part.stl"), "solid two\nendsolid two\n"));
        const QList<IncludedFile> second = closureOf(text);
        QVERIFY(first[0].text != second[0].text);
        QCOMPARE(first.mid(1), second.mid(1));
    }

    void unresolvedNames()
    {
        QVERIFY(TestFiles::write(at("project/here.scad"), ""));
        QVERIFY(TestFiles::write(at("lib2/there.scad"), ""));
        QDir().mkpath(at("project/dir.scad"));
        const QStringList names {"here.scad", "there.scad", "gone.scad", "dir.scad", "gone.scad"};
        QCOMPARE(IncludeCheck::unresolved(names, at("project/main.scad"), libraries()),
            (QStringList {"gone.scad", "dir.scad", "gone.scad"}));
        QCOMPARE(IncludeCheck::unresolved(names, at("project/main.scad"), libraries(),
                     [](const QString &) { return false; }),
            names);
    }
};

TOLVAN_TEST_MAIN(IncludeCheckTest)
#include "tst_includecheck.moc"
