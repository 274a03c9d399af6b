// What the history strip does with the kept builds of the open script: which it lists, their
// exported files, their changed values, and deleting, unstacking and naming them. Store failures
// are not reported: the history is read again after each change, so the strip shows what the
// store really holds.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"

#include <QPointer>

#include <algorithm>
#include <utility>

void BuildsModel::setExportedOnly(bool on)
{
    changeField(this, m_exportedOnly, on, &BuildsModel::exportedOnlyChanged);
}

QList<Run> BuildsModel::visibleRuns() const
{
    if (!m_exportedOnly)
        return m_runs;
    QList<Run> exported;
    std::copy_if(m_runs.begin(), m_runs.end(), std::back_inserter(exported),
        [](const Run &run) { return run.isExported(); });
    return exported;
}

QList<ExportItem> BuildsModel::exportItems() const
{
    QList<ExportItem> items;
    for (const Run &run : m_runs) {
        for (const ExportRecord &record : run.exports)
            items.append({run, record});
    }
    std::stable_sort(items.begin(), items.end(),
        [](const ExportItem &a, const ExportItem &b) { return a.record.date > b.record.date; });
    return items;
}

QStringList BuildsModel::changes(const Run &run) const
{
    // The defaults of the script as it is now; the values come in name order.
    const ParamValues defaults = m_studio.scriptModel().schema().defaults();
    QStringList lines;
    for (auto it = run.values.cbegin(); it != run.values.cend(); ++it) {
        const auto fallback = defaults.constFind(it.key());
        if (fallback == defaults.cend() || *fallback != it.value())
            lines.append(it.key() + QStringLiteral(" = ") + it.value().display());
    }
    return lines;
}

QString BuildsModel::revealPath(const Run &run) const
{
    return run.isExported() ? run.exports.last().path : m_studio.store().stlURL(run);
}

void BuildsModel::remove(const Run &run)
{
    // Run by this model after the listing, so it never outlives it.
    changeHistory([run](const RunStore &store) { store.remove(run); },
        [this, id = run.id] {
            if (!m_currentRun || m_currentRun->id != id)
                return;
            if (!m_runs.isEmpty()) {
                restore(m_runs.first());
                return;
            }
            setCurrentRun(std::nullopt);
            showMesh(nullptr, std::nullopt);
        });
}

void BuildsModel::dissolveStack(const QUuid &stack)
{
    QList<Run> members;
    for (const Run &run : std::as_const(m_runs)) {
        if (run.stack == stack)
            members.append(run);
    }
    changeHistory([members](const RunStore &store) {
        for (const Run &run : members) {
            try {
                store.unstack(run);
            } catch (const TolvanError &) { }
        }
    });
}

void BuildsModel::renameStack(const QUuid &stack, const QString &typed)
{
    const std::optional<QString> &script = m_studio.scriptModel().script();
    if (!script)
        return;
    changeHistory([stack, script = *script, typed](
                      const RunStore &store) { store.renameStack(stack, script, typed); });
}

void BuildsModel::rename(const Run &run, const QString &typed)
{
    changeHistory([run, typed](const RunStore &store) { store.rename(run, typed); });
}

void BuildsModel::stack(const Run &run, const Run &onto)
{
    changeHistory([run, onto](const RunStore &store) { store.stack(run, onto); });
}

void BuildsModel::unstack(const Run &run)
{
    changeHistory([run](const RunStore &store) { store.unstack(run); });
}

QCoro::Task<> BuildsModel::changeHistory(
    std::function<void(const RunStore &)> change, std::function<void()> then)
{
    QPointer<BuildsModel> self(this);
    const std::optional<QString> script = m_studio.scriptModel().script();
    if (then)
        m_afterListing.append(then);
    ++m_historyChanges;
    // Copied, not moved: GCC 12 destroys a coroutine's parameter twice when a lambda takes it
    // over.
    auto changing = OffThread::run([store = m_studio.store(), change] {
        try {
            change(store);
        } catch (const TolvanError &) { }
    });
    co_await std::move(changing);
    if (!self)
        co_return;
    // The last change to end lists the history, so the listing holds every change asked for.
    if (--m_historyChanges > 0)
        co_return;
    if (!script || m_studio.scriptModel().script() != script) {
        m_afterListing.clear();
        co_return;
    }
    auto listing
        = OffThread::run([store = m_studio.store(), path = *script] { return store.list(path); });
    const QList<Run> runs = co_await std::move(listing);
    if (!self || m_historyChanges > 0 || m_studio.scriptModel().script() != script)
        co_return;
    applyRuns(runs);
    for (const std::function<void()> &waiting : std::exchange(m_afterListing, {}))
        waiting();
}

void BuildsModel::step(int offset)
{
    // Restoring would put another build under the batch's progress.
    if (m_studio.batches().isRunning())
        return;
    const QList<Run> visible = visibleRuns();
    if (visible.isEmpty())
        return;
    qsizetype target = 0;
    if (m_currentRun) {
        const auto it = std::find_if(visible.begin(), visible.end(),
            [this](const Run &run) { return run.id == m_currentRun->id; });
        if (it != visible.end())
            target = (it - visible.begin()) + offset;
    }
    restore(visible.at(std::clamp<qsizetype>(target, 0, visible.size() - 1)));
}

void BuildsModel::renameCurrent(const QString &typed)
{
    if (m_currentRun)
        rename(*m_currentRun, typed);
}
