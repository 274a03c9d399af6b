/*
 * Runs AtomicFile against real files in a fresh temporary folder per test and looks at what is
 * left on disk afterwards. Whole writes go through AtomicFile::write(), piecewise ones through
 * AtomicFile::Writer, which replaces the target only at commit(). The refusal tests pair the
 * expected FileError with a check that whatever stood at the path before is still there. Tests
 * with a _data() function run once for each row that it adds.
 */
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/AtomicFileWriter.h"
#include "WexaCore/Support/FileError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/stat.h>

// The _data() tables carry these enum values as QVariant, so the meta-type system has to know
// them.
Q_DECLARE_METATYPE(AtomicFile::Access)
Q_DECLARE_METATYPE(AtomicFile::Durability)

namespace {

// Hidden and System entries are listed too, so a leftover with a dot name or a special file also
// breaks the comparisons with an exact list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class AtomicFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesAndReplacesLeavingNoTemporaryFile()
    {
        QTemporaryDir dir;
        // Neither "nested" nor "folder" exists yet, so the first write also has to create the
        // missing parents.
        const QString path = dir.filePath(QStringLiteral("nested/folder/model.values.json"));
        AtomicFile::write(path, "first");
        QCOMPARE(TestFiles::read(path), QByteArray("first"));
        AtomicFile::write(path, "second, longer");
        QCOMPARE(TestFiles::read(path), QByteArray("second, longer"));
        // The whole listing is compared, so a temporary file left by either write would show as a
        // second entry.
        QCOMPARE(entries(dir.filePath(QStringLiteral("nested/folder"))),
            QStringList {QStringLiteral("model.values.json")});
    }

    // A file written in pieces stays beside the target under a temporary name until commit(),
    // which is all a killed write leaves; a writer given up without commit() leaves the earlier
    // file alone and removes its own.
    void writesInPiecesAndReplacesOnlyOnCommit_data()
    {
        QTest::addColumn<bool>("committed");
        QTest::newRow("committed") << true;
        QTest::newRow("given up") << false;
    }

    // Commits or gives up the same piecewise write. The inner block matters: it destroys the
    // writer before the last checks, and in the "given up" row that destruction is what has to
    // remove the temporary file.
    void writesInPiecesAndReplacesOnlyOnCommit()
    {
        QFETCH(bool, committed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("part.3mf"));
        AtomicFile::write(path, "earlier");
        {
            AtomicFile::Writer writer(
                path, AtomicFile::Access::shared, AtomicFile::Durability::cached);
            QFile &file = writer.file();
            // Four placeholder bytes and ", " make 6 bytes, so with the 100,000 that follow the
            // end lies at offset 100,006.
            QCOMPARE(file.write("????, "), 6);
            QCOMPARE(file.write(QByteArray(100'000, 'x')), 100'000);
            // What is known only at the end goes back to the start.
            QVERIFY(file.seek(0));
            // Covers just the four question marks and leaves the ", " after them, so the text
            // begins "head, ".
            QCOMPARE(file.write("head"), 4);
            // Back to the end, since the next write would otherwise land at offset 4 and overwrite
            // the ", " and the first x's.
            QVERIFY(file.seek(100'006));
            QCOMPARE(file.write(", end"), 5);
            const QStringList during = entries(dir.path());
            // The earlier target and the temporary file beside it.
            QCOMPARE(during.size(), 2);
            QVERIFY(during.contains(QStringLiteral("part.3mf")));
            QVERIFY(std::any_of(during.begin(), during.end(), [](const QString &name) {
                return AtomicFile::isTemporaryFor(name, QStringLiteral("part.3mf"));
            }));
            // Until commit() a reader of the target sees the old contents in full, even though
            // everything has been written by now.
            QCOMPARE(TestFiles::read(path), QByteArray("earlier"));
            if (committed)
                writer.commit();
        }
        QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("part.3mf")});
        QCOMPARE(TestFiles::read(path),
            committed ? "head, " + QByteArray(100'000, 'x') + ", end" : QByteArray("earlier"));
    }

    // Both closing checks are needed: writing through the link would change the file it points to,
    // while renaming over the link would spare that file but turn the link into a regular one.
    void refusesToWriteThroughASymbolicLink()
    {
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
        AtomicFile::write(elsewhere, "precious");
        const QString link = dir.filePath(QStringLiteral("model.values.json"));
        QVERIFY(QFile::link(elsewhere, link));
        try {
            AtomicFile::write(link, "overwritten");
            QFAIL("A write through a symbolic link was not refused.");
        } catch (const FileError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("symbolic link")), error.what());
        }
        QCOMPARE(TestFiles::read(elsewhere), QByteArray("precious"));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // Where a chain of links at the last component ends; a loop ends nowhere.
    void linkEnd()
    {
        QTemporaryDir dir;
        const auto at = [&dir](const char *name) { return dir.filePath(QLatin1String(name)); };
        AtomicFile::write(at("real.scad"), "x");
        // A relative target, which counts from the folder of the link and not from the working
        // directory. The other links hold absolute paths.
        QVERIFY(QFile::link(QStringLiteral("real.scad"), at("one.scad")));
        QVERIFY(QFile::link(at("one.scad"), at("two.scad")));
        // Neither the file nor its folder "gone" exists. The end of the chain is still a usable
        // path, so linkEnd() has to return it and not give up.
        QVERIFY(QFile::link(at("gone/later.scad"), at("dangling.scad")));
        // The first link is made while its target is still missing, which a symbolic link allows;
        // the second one closes the loop.
        QVERIFY(QFile::link(at("loop-b"), at("loop-a")) && QFile::link(at("loop-a"), at("loop-b")));
        QCOMPARE(AtomicFile::linkEnd(at("real.scad")), at("real.scad"));
        // A path that is no link is its own end, whether or not anything exists there.
        QCOMPARE(AtomicFile::linkEnd(at("missing.scad")), at("missing.scad"));
        // Two steps: two.scad leads to one.scad, which leads to real.scad.
        QCOMPARE(AtomicFile::linkEnd(at("two.scad")), at("real.scad"));
        QCOMPARE(AtomicFile::linkEnd(at("dangling.scad")), at("gone/later.scad"));
        QCOMPARE(AtomicFile::linkEnd(at("loop-a")), std::nullopt);
    }

    void permissions_data()
    {
        QTest::addColumn<AtomicFile::Access>("access");
        QTest::addColumn<int>("mode");
        // The leading zero makes these octal: 0644 lets the owner write and all read, 0600 shuts
        // out everyone but the owner.
        QTest::newRow("shared") << AtomicFile::Access::shared << 0644;
        QTest::newRow("owner only") << AtomicFile::Access::ownerOnly << 0600;
    }

    void permissions()
    {
        QFETCH(AtomicFile::Access, access);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file"));
        AtomicFile::write(path, "x", access);
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        // st_mode also holds the file type, so a regular file reads 0100644; the mask keeps the
        // nine permission bits.
        QCOMPARE(int(info.st_mode & 0777), mode);
    }

    // A parent that is a file stops root as well as anyone else.
    void reportsAFolderItCannotCreate()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("project"));
        AtomicFile::write(blocker, "a file where a folder belongs");
        try {
            AtomicFile::write(blocker + QStringLiteral("/src/main.values.json"), "x");
            QFAIL("A write under a file was not refused.");
        } catch (const FileError &error) {
            // The message has to name the folder that could not be made, not just the file that
            // was asked for.
            QVERIFY2(error.message().contains(QStringLiteral("project/src")), error.what());
        }
        QCOMPARE(TestFiles::read(blocker), QByteArray("a file where a folder belongs"));
    }

    // A file that skips the flush replaces an earlier one another way, which must refuse a
    // folder just the same.
    void refusesAFolderInPlaceOfTheFile_data()
    {
        QTest::addColumn<AtomicFile::Durability>("durability");
        QTest::newRow("flushed") << AtomicFile::Durability::flushed;
        QTest::newRow("cached") << AtomicFile::Durability::cached;
    }

    void refusesAFolderInPlaceOfTheFile()
    {
        QFETCH(AtomicFile::Durability, durability);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("taken"));
        // The inner folder keeps "taken" from being empty and shows afterwards that it was neither
        // removed nor swapped out.
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
        QVERIFY_THROWS_EXCEPTION(
            FileError, AtomicFile::write(path, "x", AtomicFile::Access::shared, durability));
        QVERIFY(QFileInfo(path + QStringLiteral("/inner")).isDir());
        // A refused write has to clean up as well: "taken" alone may remain, with no temporary
        // file next to it.
        QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("taken")});
    }
};

TOLVAN_TEST_MAIN(AtomicFileTest)
#include "tst_atomicfile.moc"
