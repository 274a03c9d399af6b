#include "TolvanTest.h"

#include "PeerPrograms.h"

#include "WexaCore/Meshes/MultiPlate.h"
#include "WexaCore/Meshes/PlateWrapper.h"
#include "WexaCore/Meshes/PlateWrapperError.h"
#include "WexaCore/Meshes/StlMesh.h"
#include "WexaCore/Scripts/ScriptSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class MultiPlateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plates()
    {
        ScriptSchema schema;
        schema.plates = {3, 1, 3};
        QCOMPARE(MultiPlate::plates(schema), (QList<qint64> {1, 3}));
        QVERIFY(MultiPlate::plates(ScriptSchema()).isEmpty());
        QCOMPARE(MultiPlate::module(12), QStringLiteral("mw_plate_12"));
    }

    void names()
    {
        QCOMPARE(MultiPlate::wrapperURL(QStringLiteral("/p/src/bracket.old.scad"), 1),
            QStringLiteral("/p/src/.bracket.old-plate-1.scad"));
        QCOMPARE(MultiPlate::plateName(QStringLiteral("Gear"), 3), QStringLiteral("Gear plate 3"));
        const QString text = MultiPlate::wrapper(QStringLiteral("/p/src/main.scad"), 2);
        QCOMPARE(text,
            QStringLiteral("// Tolvan: one plate of main.scad. Written for a build, "
                           "deleted after it.\nuse </p/src/main.scad>\nmw_plate_2();\n"));
        // A relative path is written absolute.
        QVERIFY(MultiPlate::wrapper(QStringLiteral("main.scad"), 1)
                    .contains(QStringLiteral("use <") + QDir::currentPath()
                        + QStringLiteral("/main.scad>")));
    }

    void refusesPathsThatWouldWriteCode_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("angle bracket") << QStringLiteral("/p/a>cube(99);//.scad");
        QTest::newRow("line break") << QStringLiteral("/p/a\ncube(99);\n.scad");
    }

    void refusesPathsThatWouldWriteCode()
    {
        QFETCH(QString, script);
        try {
            (void)MultiPlate::wrapper(script, 1);
            QFAIL("expected a refusal");
        } catch (const PlateWrapperError &error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Cannot build a plate of “")));
        }
    }

    // Two builds of one plate at once get two wrappers; OpenSCAD builds the plate through one,
    // and each wrapper is gone when its build is done.
    void wrappersAreUniqueAndBuildThePlate()
    {
        QTemporaryDir folder;
        const QString script = folder.filePath(QStringLiteral("main.scad"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("module mw_plate_1() { cube(3); }\nmodule mw_plate_2() { cube([4, 5, 6]); }\n"
                   "mw_plate_1();\n");
        file.close();
        QString first;
        {
            PlateWrapper one(script, 2);
            PlateWrapper two(script, 2);
            first = one.path();
            QVERIFY(one.path() != two.path());
            QVERIFY(QFileInfo(one.path()).fileName().startsWith(QStringLiteral(".main-plate-2-")));
            QVERIFY(one.path().endsWith(QStringLiteral(".scad")));
            const QString stl = folder.filePath(QStringLiteral("plate.stl"));
            const QString error = PeerPrograms::run(QStringLiteral("openscad"),
                {QStringLiteral("-o"), stl, QStringLiteral("--export-format"),
                    QStringLiteral("binstl"), one.path()});
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const StlMesh plate = StlMesh::fromData(PeerPrograms::readAll(stl));
            QCOMPARE(plate.size(), (StlMesh::Point {4, 5, 6}));
        }
        QVERIFY(!QFile::exists(first));
    }
};

TOLVAN_TEST_MAIN(MultiPlateTest)
#include "tst_multiplate.moc"
