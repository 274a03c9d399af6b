/*
 * Builds batches of a small script with the installed OpenSCAD and checks both what the runner
 * returns and what lands on disk. Each test makes a plan, passes it with its own run store to the
 * run helper, which waits for the coroutine to end, and then compares the outcome, the progress
 * calls and, in most tests, the stored runs. The stores have separate folders, so the counts in
 * one test are not changed by another. After each test cleanup checks that no temporary build
 * files remain.
 */
#include "TolvanTest.h"

#include "BuildsTestSupport.h"

#include "WexaCore/Builds/BatchRunner.h"
#include "WexaCore/Scripts/Parameter.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

using namespace BuildsTest;

namespace {

Parameter parameter(const QString &name, ParamKind kind, ParamValue value)
{
    Parameter p;
    p.name = name;
    p.tab = QStringLiteral("Parameters");
    p.kind = std::move(kind);
    p.defaultValue = std::move(value);
    return p;
}

// Turns a plain list into the values of one axis of a plan: {3, 4, 5} gives three number values.
QList<ParamValue> numbers(std::initializer_list<double> list)
{
    QList<ParamValue> values;
    for (const double n : list)
        values.append(ParamValue::number(n));
    return values;
}

} // namespace

class TestBatchRunner : public QObject
{
    Q_OBJECT

private:
    // Kept apart from m_folder so that leftovers looks at a folder holding temporary files and
    // nothing of the script or the stores.
    QTemporaryDir m_temp;
    QTemporaryDir m_folder;
    ScriptSchema m_schema;
    QString m_script;

    // Blocks until the batch has ended, so `progress` and whatever `extra` refers to may be locals
    // of the calling test. Waiting runs an event loop, which lets a timer set from `extra` fire in
    // the middle of a batch.
    BatchOutcome run(const BatchPlan &plan, RunStore store, QList<int> *progress,
        std::shared_ptr<CancelFlag> cancel, BatchRunner::Progress extra = {})
    {
        // Replaces the real drawing with bytes made from the triangle count, so no graphics are
        // needed. The lambda captures nothing, and the mesh is a parameter kept by the coroutine
        // itself, so nothing dangles if it is suspended.
        auto thumbnail
            = [](std::shared_ptr<const BuiltMesh> mesh) -> QCoro::Task<std::optional<QByteArray>> {
            co_return QByteArray("png of ") + QByteArray::number(mesh->mesh.triangleCount());
        };
        auto task = BatchRunner::run(
            plan, m_script, m_schema, QStringLiteral("0123456789abcdef"),
            QStringLiteral("/usr/bin/openscad"), store, thumbnail,
            [progress, extra](int n) {
                // The count is added before `extra` runs, so it is recorded even when `extra` goes
                // on to cancel the batch.
                progress->append(n);
                if (extra)
                    extra(n);
            },
            cancel);
        return QCoro::waitFor(std::move(task));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QDir::tempPath follows TMPDIR, and child processes inherit it. It has to be set before
        // the first build so that leftovers searches a folder that belongs to this test alone.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        m_script
            = place(QStringLiteral("batch.scad"), m_folder.path(), QStringLiteral("batch.scad"));
        // A plan names the parameters it varies and takes the others from these defaults: with
        // only width varied, depth stays 20 and spin stays false.
        m_schema.parameters = {
            parameter(
                QStringLiteral("width"), ParamKind::slider(1, 100, 1), ParamValue::number(10)),
            parameter(
                QStringLiteral("depth"), ParamKind::slider(1, 100, 1), ParamValue::number(20)),
            parameter(QStringLiteral("spin"), ParamKind(ParamKind::Type::toggle),
                ParamValue::boolean(false)),
        };
    }

    // Runs after cancelled and failed batches as well, so those paths have to clear up their files
    // too.
    void cleanup() { QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(u' '))); }

    void twelvePiecesBuildStoreAndStack()
    {
        const RunStore store(m_folder.path() + QStringLiteral("/runs-all"));
        const BatchPlan plan({{QStringLiteral("width"), numbers({3, 4, 5})},
                                 {QStringLiteral("depth"), numbers({6, 7, 8, 9})}},
            m_schema.defaults());
        QList<int> progress;
        const BatchOutcome outcome = run(plan, store, &progress, CancelFlag::make());
        QCOMPARE(outcome.failure, std::nullopt);
        QVERIFY(!outcome.cancelled);
        QCOMPARE(outcome.runs.size(), 12);
        // Progress comes once per finished piece, in order and without gaps.
        QCOMPARE(progress, (QList<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        // The last axis changes fastest. Index 5 is 1 × 4 + 1, so it takes the second width, 4,
        // and the second depth, 7.
        QCOMPARE(outcome.runs[5].name, std::optional(QStringLiteral("4 \u00D7 7")));
        QCOMPARE(outcome.runs[5].size, (QList<double> {4, 7, 2}));
        QVERIFY(outcome.log.contains(QLatin1String("Top level object")));

        const QList<Run> stored = store.list(m_script);
        QCOMPARE(stored.size(), 12);
        const auto stack = stored.first().stack;
        // Checked before the loop, since runs that all lacked a stack would also compare equal.
        QVERIFY(stack.has_value());
        for (const Run &run : stored) {
            QCOMPARE(run.stack, stack);
            QCOMPARE(run.stackName, std::optional(QStringLiteral("Width \u00D7 Depth")));
            QCOMPARE(run.sourceHash, std::optional(QStringLiteral("0123456789abcdef")));
            QVERIFY(QFile::exists(store.stlURL(run)));
            QVERIFY(QFile::exists(store.thumbnailURL(run)));
        }
    }

    // With spin as the first axis, pieces 1 to 6 have it false and finish, while pieces 7 to 12
    // have it true.
    void cancelHalfWayKeepsTheFinishedPieces()
    {
        const RunStore store(m_folder.path() + QStringLiteral("/runs-cancel"));
        // The second half spins until stopped, so the cancel lands while OpenSCAD runs.
        const BatchPlan plan(
            {{QStringLiteral("spin"), {ParamValue::boolean(false), ParamValue::boolean(true)}},
                {QStringLiteral("width"), numbers({1, 2, 3, 4, 5, 6})}},
            m_schema.defaults());
        QCOMPARE(plan.count(), 12);
        const auto cancel = CancelFlag::make();
        QElapsedTimer sinceCancel;
        QList<int> progress;
        const BatchOutcome outcome
            = run(plan, store, &progress, cancel, [cancel, &sinceCancel](int n) {
                  // Cancelling straight from the callback would land between two pieces. The 300
                  // ms delay gives the seventh piece time to start. The clock starts just before
                  // the flag is set, so it measures how long stopping takes.
                  if (n == 6)
                      QTimer::singleShot(300, [cancel, &sinceCancel] {
                          sinceCancel.start();
                          cancel->cancel();
                      });
              });
        // A clock that never started would mean the batch ended before the timer fired, and the
        // elapsed time would say nothing.
        QVERIFY(sinceCancel.isValid());
        QVERIFY2(sinceCancel.elapsed() < 2000, qPrintable(QString::number(sinceCancel.elapsed())));
        QVERIFY(outcome.cancelled);
        QCOMPARE(outcome.failure, std::nullopt);
        QCOMPARE(outcome.runs.size(), 6);
        const QList<Run> stored = store.list(m_script);
        QCOMPARE(stored.size(), 6);
        QVERIFY(stored.first().stack.has_value());
        // The six finished pieces are still stacked together although the batch was cut short.
        QCOMPARE(stored.last().stack, stored.first().stack);
        // The script lies in a temporary folder of its own, so a command line holding its path
        // would belong to a build started here.
        QVERIFY(!running(m_script));
    }

    // Width 5 builds, 0 gives an empty model and 7 is not tried, which leaves one run and one
    // progress call. The failure text starts with the name of the piece, here "0".
    void failingPieceStopsTheBatch()
    {
        const RunStore store(m_folder.path() + QStringLiteral("/runs-fail"));
        const BatchPlan plan({{QStringLiteral("width"), numbers({5, 0, 7})}}, m_schema.defaults());
        QList<int> progress;
        const BatchOutcome outcome = run(plan, store, &progress, CancelFlag::make());
        QCOMPARE(outcome.failure,
            std::optional(QStringLiteral("0: The model is empty with these values.")));
        QVERIFY(outcome.log.contains(QLatin1String("top level object is empty")));
        QCOMPARE(outcome.runs.size(), 1);
        QCOMPARE(progress, QList<int> {1});
        const QList<Run> stored = store.list(m_script);
        QCOMPARE(stored.size(), 1);
        // A single finished piece is stored on its own, without a stack.
        QCOMPARE(stored.first().stack, std::nullopt);
    }

    // Text given for a number parameter fails with the piece's name and then the parameter's,
    // "wide: width: ". The empty log shows that no OpenSCAD output was collected.
    void refusedValueStopsBeforeOpenSCAD()
    {
        const RunStore store(m_folder.path() + QStringLiteral("/runs-refused"));
        const BatchPlan plan(
            {{QStringLiteral("width"), {ParamValue::string(QStringLiteral("wide"))}}},
            m_schema.defaults());
        QList<int> progress;
        const BatchOutcome outcome = run(plan, store, &progress, CancelFlag::make());
        QVERIFY(outcome.failure.has_value());
        QVERIFY2(outcome.failure->startsWith(QLatin1String("wide: width: ")),
            qPrintable(*outcome.failure));
        QVERIFY(outcome.runs.isEmpty());
        QVERIFY(outcome.log.isEmpty());
    }

    // A flag set beforehand is reported as a cancelled batch, not as a failure to build, and
    // nothing is stored.
    void cancelledBeforeTheStartBuildsNothing()
    {
        const RunStore store(m_folder.path() + QStringLiteral("/runs-none"));
        const auto cancel = CancelFlag::make();
        cancel->cancel();
        QList<int> progress;
        const BatchOutcome outcome
            = run(BatchPlan({{QStringLiteral("width"), numbers({1, 2})}}, m_schema.defaults()),
                store, &progress, cancel);
        QVERIFY(outcome.cancelled);
        QVERIFY(outcome.runs.isEmpty());
        QVERIFY(store.list(m_script).isEmpty());
    }
};

TOLVAN_TEST_MAIN(TestBatchRunner)
#include "tst_batchrunner.moc"
