// The files of dragged builds: a copy under a free name that stays a valid file name, failures
// as sentences with nothing left behind, and pruning that takes only old files of the folder.

#include "TestErrors.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "RunTestSupport.h"

#include "WexaCore/Library/DragFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

using namespace RunTestSupport;

class DragFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString folder() const { return m_dir.filePath(QStringLiteral("drag")); }
    QString mesh() const { return m_dir.filePath(QStringLiteral("mesh.stl")); }

private Q_SLOTS:
    void init()
    {
        QDir(folder()).removeRecursively();
        QFile::remove(folder());
        QVERIFY(TestFiles::write(mesh(), QByteArray(3 << 20, 'm')));
    }

    void freeNamesStayFileNames_data()
    {
        QTest::addColumn<int>("nameLength");
        QTest::newRow("short name") << 8;
        QTest::newRow("longest name") << 240;
    }

    void freeNamesStayFileNames()
    {
        QFETCH(int, nameLength);
        Run made = run(QStringLiteral("/tmp/Box/src/main.scad"), 0);
        made.name = QString(nameLength, QLatin1Char('n'));
        QStringList names;
        for (int i = 0; i < 11; ++i) {
            const QString path
                = DragFile::make(folder(), made.scriptPath, made, mesh(), QTimeZone::utc());
            QCOMPARE(TestFiles::read(path), TestFiles::read(mesh()));
            names.append(QFileInfo(path).fileName());
        }
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 11);
        QVERIFY(names.first().startsWith(QStringLiteral("Box_n")));
        QVERIFY(names.first().endsWith(QStringLiteral("n.stl")));
        QVERIFY(names.at(1).endsWith(QStringLiteral("n-2.stl")));
        QVERIFY(names.last().endsWith(QStringLiteral("n-11.stl")));
        for (const QString &name : std::as_const(names))
            QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
    }

    void failuresLeaveNothing_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("named"); // the file the sentence names
        QTest::newRow("mesh missing") << QStringLiteral("mesh")
                                      << QStringLiteral("Cannot drag the build because its mesh "
                                                        "“%1” cannot be read.")
                                      << QStringLiteral("mesh.stl");
        QTest::newRow("file in the folder's place")
            << QStringLiteral("folder")
            << QStringLiteral("Cannot make the folder “%1” for dragged builds.")
            << QStringLiteral("drag");
    }

    void failuresLeaveNothing()
    {
        QFETCH(QString, broken);
        QFETCH(QString, sentence);
        QFETCH(QString, named);
        if (broken == QStringLiteral("mesh"))
            QVERIFY(QFile::remove(mesh()));
        else
            QVERIFY(TestFiles::write(folder(), "in the way"));
        const Run made = run(QStringLiteral("/tmp/Box/src/main.scad"), 0);
        QCOMPARE(TestErrors::failureOf([&] {
            (void)DragFile::make(folder(), made.scriptPath, made, mesh(), QTimeZone::utc());
        }),
            sentence.arg(m_dir.filePath(named)));
        QVERIFY(!QFileInfo(folder()).isDir() || QDir(folder()).isEmpty());
    }

    void pruneTakesOnlyOldFiles()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QString old = folder() + QStringLiteral("/old.stl");
        const QString recent = folder() + QStringLiteral("/recent.stl");
        const QString nested = folder() + QStringLiteral("/inner/old.stl");
        const QString linked = folder() + QStringLiteral("/link.stl");
        for (const QString &file : {old, recent, nested})
            QVERIFY(TestFiles::write(file, "solid"));
        QVERIFY(QFile::link(mesh(), linked));
        const QDateTime longAgo = now.addSecs(-DragFile::keepSeconds - 1);
        for (const QString &file : {old, nested, mesh()}) {
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        QFile ageing(recent);
        QVERIFY(ageing.open(QIODevice::ReadWrite));
        QVERIFY(ageing.setFileTime(
            now.addSecs(-DragFile::keepSeconds + 60), QFileDevice::FileModificationTime));

        DragFile::prune(folder(), now);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(recent));
        QVERIFY(QFileInfo::exists(nested));
        QVERIFY(QFileInfo(linked).isSymLink());
        QVERIFY(QFileInfo::exists(mesh()));
        // A folder that is not there is no failure.
        DragFile::prune(m_dir.filePath(QStringLiteral("none")), now);
    }
};

TOLVAN_TEST_MAIN(DragFileTest)
#include "tst_dragfile.moc"
