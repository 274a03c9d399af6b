#include "WexaCore/Builds/BatchRunner.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/CoarseCard.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QUuid>

namespace BatchRunner {

namespace {

Run pieceRun(const QString &script, const ParamValues &values, const MeshBuild &built,
    const QString &label, const std::optional<QString> &source)
{
    Run run = built.madeRun(script, values);
    run.name = BuildName::cleaned(label);
    run.sourceHash = source;
    return run;
}

// Saves the piece and clears the previews and imported runs it replaces.
void store(const RunStore &store, const Run &run, const MeshBuild &built,
    const std::optional<QByteArray> &thumbnail)
{
    built.saveInto(store, run, thumbnail);
    for (const Run &replaced :
        CoarseCard::replaced(run.values, store.list(run.scriptPath), run.id)) {
        try {
            store.remove(replaced);
        } catch (...) {
            // A card that stays is no failure of the batch.
        }
    }
}

void stackAll(
    const RunStore &store, const QList<Run> &runs, const QString &script, const QString &name)
{
    std::optional<QUuid> stack;
    for (qsizetype i = 1; i < runs.size(); ++i) {
        if (const auto id = store.stack(runs[i], runs[0]))
            stack = id;
    }
    if (stack)
        store.renameStack(*stack, script, name);
}

QString describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}

} // namespace

QCoro::Task<BatchOutcome> run(BatchPlan plan, QString script, ScriptSchema schema,
    std::optional<QString> source, QString binary, RunStore store, Thumbnail thumbnail,
    Progress progress, std::shared_ptr<CancelFlag> cancel)
{
    BatchOutcome outcome;
    const OpenSCAD openscad(binary);
    const QStringList labels = plan.labels();
    const int count = plan.count();
    for (int index = 0; index < count; ++index) {
        if (cancel && cancel->isCancelled()) {
            outcome.cancelled = true;
            break;
        }
        const ParamValues values = plan.values(index);
        const QString &label = labels.at(index);
        std::exception_ptr failure;
        std::optional<MeshBuild> built;
        try {
            const QStringList defines = Defines::make(schema, values);
            auto building = MeshBuild::run(openscad, script, defines, pieceTimeout, cancel);
            built = co_await std::move(building);
        } catch (const TaskCancelled &) {
            outcome.cancelled = true;
        } catch (const BuildError &error) {
            outcome.failure = label + QStringLiteral(": ") + error.message();
            outcome.log = error.log();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            outcome.failure = label + QStringLiteral(": ") + describe(failure);
        if (!built)
            break;
        if (cancel && cancel->isCancelled()) {
            outcome.cancelled = true;
            break;
        }

        const Run run = pieceRun(script, values, *built, label, source);
        std::optional<QByteArray> png;
        if (thumbnail) {
            auto rendering = thumbnail(built->mesh);
            png = co_await std::move(rendering);
        }
        try {
            auto saving = OffThread::run(
                [store, run, built = *built, png] { BatchRunner::store(store, run, built, png); });
            co_await std::move(saving);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            outcome.failure = label + QStringLiteral(": ") + describe(failure);
            break;
        }
        outcome.runs.append(run);
        outcome.log = built->result.log;
        if (progress)
            progress(int(outcome.runs.size()));
    }

    if (outcome.runs.size() >= 2) {
        std::exception_ptr failure;
        try {
            auto stacking
                = OffThread::run([store, runs = outcome.runs, script, name = plan.name()] {
                      stackAll(store, runs, script, name);
                  });
            co_await std::move(stacking);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && !outcome.failure)
            outcome.failure
                = QStringLiteral("Could not put the batch in one stack: ") + describe(failure);
    }
    co_return outcome;
}

} // namespace BatchRunner
