// The batch model's state and queries: its progress, cancelling and overtaking a batch, the
// parameters a batch can vary and the expected time of a build.

#include "App/Studio/BatchModel.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Studio/StudioTasks.h"

#include <algorithm>

BatchModel::BatchModel(const BuildsModel &builds, const ScriptParameters &parameters,
    StudioTasks &tasks, QObject *parent)
    : QObject(parent)
    , m_builds(builds)
    , m_parameters(parameters)
    , m_tasks(tasks)
{ }

bool BatchModel::isRunning() const
{
    return m_tasks.batch.isRunning();
}

void BatchModel::setShowBatch(bool shown)
{
    changeField(this, m_showBatch, shown, &BatchModel::showBatchChanged);
}

void BatchModel::setProgress(const std::optional<BatchProgress> &progress)
{
    changeField(this, m_progress, progress, &BatchModel::progressChanged);
}

bool BatchModel::follows(quint64 generation) const
{
    return m_tasks.batch.generation() == generation;
}

void BatchModel::begin(std::shared_ptr<CancelFlag> cancel, int total)
{
    m_cancel = std::move(cancel);
    setProgress(
        BatchProgress {0, total, QDateTime::currentDateTime(), averageBuildSeconds(), false});
}

void BatchModel::advance(quint64 generation, int done)
{
    // An overtaken batch's reports must not move a newer batch's count.
    if (!follows(generation) || !m_progress)
        return;
    BatchProgress moved = *m_progress;
    moved.done = done;
    setProgress(moved);
}

void BatchModel::cancel()
{
    if (!isRunning())
        return;
    // The flag alone: the batch stays the one the window follows, so it still ends by showing
    // what it built.
    if (m_cancel)
        m_cancel->cancel();
    if (m_progress) {
        BatchProgress cancelling = *m_progress;
        cancelling.cancelling = true;
        setProgress(cancelling);
    }
}

void BatchModel::stop()
{
    m_tasks.batch.cancel();
    m_cancel.reset();
    setProgress(std::nullopt);
}

QList<Parameter> BatchModel::parameters() const
{
    QList<Parameter> varied;
    const QList<Parameter> &all = m_parameters.schema().parameters;
    std::copy_if(
        all.begin(), all.end(), std::back_inserter(varied), [](const Parameter &parameter) {
            return parameter.kind.type() != ParamKind::Type::vector;
        });
    return varied;
}

std::optional<double> BatchModel::averageBuildSeconds() const
{
    static constexpr int counted = 5;
    double sum = 0;
    int count = 0;
    for (const Run &run : m_builds.runs()) {
        if (run.preview || run.imported)
            continue;
        sum += run.duration;
        if (++count == counted)
            break;
    }
    if (count == 0)
        return std::nullopt;
    return sum / count;
}
