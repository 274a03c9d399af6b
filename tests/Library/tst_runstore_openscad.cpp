/*
 * Takes builds through the real parts: the openscad program, the 3MF reader, the run store and the
 * lookup that decides whether a kept build can be used again. The first test needs openscad on the
 * search path and follows one cube from source text to a stored run and back. The second makes 500
 * small runs without openscad and checks lookup and pruning at that size.
 */
#include "TestFiles.h"
#include "TolvanTest.h"

#include "RunTestSupport.h"

#include "WexaCore/Library/BuildReuse.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Meshes/ThreeMFRead.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

using namespace RunTestSupport;

namespace { } // namespace

class RunStoreOpenScadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The road of one build: OpenSCAD writes a 3MF, it is read into a mesh, kept as a run, and
    // found again for the same values and source while other values or sources build anew.
    void keepsARealBuildAndFindsItAgain()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("cube.scad"));
        const QByteArray text = "size = 12;\ncube([size, 20, 5]);\n";
        QVERIFY(TestFiles::write(script, text));
        const QString output = dir.filePath(QStringLiteral("build.3mf"));
        QProcess openscad;
        openscad.start(QStringLiteral("openscad"),
            {QStringLiteral("-o"), output, QStringLiteral("-D"), QStringLiteral("size=12"),
                script});
        QVERIFY(openscad.waitForFinished(120'000));
        QVERIFY2(openscad.exitCode() == 0, openscad.readAllStandardError().constData());

        const BuiltMesh built = ThreeMFRead::read(output);
        // A box has six faces of two triangles each, 6 × 2 = 12.
        QCOMPARE(built.mesh.triangleCount(), 12);
        const ParamValues values {{QStringLiteral("size"), number(12)}};
        const QString key = SourceKey::of(QString::fromUtf8(text), {}, QStringLiteral("2021.01"));

        Run kept = run(script, 0, values);
        kept.date = QDateTime::currentDateTimeUtc();
        kept.triangleCount = built.mesh.triangleCount();
        const StlMesh::Point extent = built.mesh.size();
        // The size is measured on the mesh, not taken from the parameters, so the comparison with
        // 12, 20 and 5 below checks what OpenSCAD wrote and how it was read.
        kept.size = {extent[0], extent[1], extent[2]};
        kept.sourceHash = key;
        const RunStore store(dir.filePath(QStringLiteral("runs")));
        store.save(kept, built.mesh.binarySTL(), QByteArray("\x89PNG"), built.colours);

        const QList<Run> listed = store.list(script);
        QCOMPARE(listed, QList<Run> {kept});
        QCOMPARE(listed[0].size, (QList<double> {12, 20, 5}));
        const std::optional<Run> found
            = BuildReuse::existing(values, false, key, std::nullopt, listed);
        QVERIFY(found);
        QCOMPARE(StlMesh::fromData(TestFiles::read(store.stlURL(*found))), built.mesh);
        QCOMPARE(store.colours(*found, found->triangleCount), built.colours);

        const ParamValues other {{QStringLiteral("size"), number(13)}};
        QVERIFY(!BuildReuse::existing(other, false, key, std::nullopt, listed));
        // The added comment leaves the shape alone but alters the text, and the key follows the
        // text. Such an edit costs a new build instead of risking a wrong reuse.
        const QString edited = SourceKey::of(
            QString::fromUtf8(text) + QStringLiteral("//\n"), {}, QStringLiteral("2021.01"));
        QVERIFY(!BuildReuse::existing(values, false, edited, std::nullopt, listed));
        QVERIFY(!BuildReuse::existing(values, true, key, std::nullopt, listed));
    }

    // A history at its default limit: saving, finding and pruning stay correct and quick.
    void fiveHundredRuns()
    {
        QTemporaryDir dir;
        const QString script = QStringLiteral("/tmp/many.scad");
        const RunStore store(dir.filePath(QStringLiteral("runs")));
        constexpr int count = 500;
        QList<Run> runs;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            Run made = run(script, i, {{QStringLiteral("i"), number(i)}});
            // Odd runs get k1 and even runs k0. Run 321 is odd, so its values are found with k1
            // and not with k0: equal values alone are not enough.
            made.sourceHash = QStringLiteral("k%1").arg(i % 2);
            // Runs 7, 57 and so on up to 457 are pinned, and 9, 59 up to 459 are exported. Runs 3
            // and 5, stacked later, are in neither group, so the three groups add up without
            // overlap.
            made.pinned = i % 50 == 7;
            if (i % 50 == 9)
                made.exports = {{at(i), QStringLiteral("stl"), QStringLiteral("/tmp/x.stl")}};
            store.save(made, "mesh", std::nullopt, std::nullopt);
            runs.append(made);
        }
        store.stack(runs[3], runs[5]);
        // restart gives the time so far and begins again at zero, so the second figure covers the
        // listing and both lookups as well as the prune.
        const qint64 saving = timer.restart();

        const QList<Run> listed = store.list(script);
        QCOMPARE(listed.size(), count);
        QCOMPARE(listed.first().id, runs.last().id);
        const ParamValues values {{QStringLiteral("i"), number(321)}};
        QCOMPARE(
            BuildReuse::existing(values, false, QStringLiteral("k1"), std::nullopt, listed)->id,
            runs[321].id);
        QVERIFY(!BuildReuse::existing(values, false, QStringLiteral("k0"), std::nullopt, listed));

        constexpr int keep = 100;
        // Of the 500 runs 22 are protected and 478 are not. Keeping 100 of those drops 378 and
        // leaves 122.
        store.prune(script, keep);
        const qint64 pruning = timer.elapsed();
        const QList<Run> left = store.list(script);
        int unprotected = 0;
        for (const Run &run : left) {
            if (!run.pinned && !run.isExported() && !run.stack)
                ++unprotected;
        }
        QCOMPARE(unprotected, keep);
        // 10 pinned, 10 exported, 2 stacked are all kept, besides the newest 100 others.
        QCOMPARE(left.size(), keep + 22);
        QCOMPARE(left.first().id, runs.last().id);
        for (const Run &run : runs) {
            if (run.pinned || run.isExported() || run.stack)
                QVERIFY(QFileInfo::exists(store.stlURL(run)));
        }
        // The times are printed and not checked, since they depend on the machine and its disk.
        qInfo("500 saves took %lld ms, pruning %lld ms", saving, pruning);
    }
};

TOLVAN_TEST_MAIN(RunStoreOpenScadTest)
#include "tst_runstore_openscad.moc"
