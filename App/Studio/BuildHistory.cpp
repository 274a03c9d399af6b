/*
 * Reads the open script's kept builds for the strip and sends each change of them to the store on
 * the thread pool. The queries work from the list BuildsModel holds and write nothing. The
 * changing methods capture copies of their arguments in a lambda and pass it to changeHistory(),
 * which counts the changes under way and lists the script's builds again when the count falls to
 * zero. That listing goes back through BuildsModel::applyRuns(), and then the queued follow-ups
 * run, such as choosing what to show after a deletion.
 */
#include "App/Studio/BuildHistory.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"

#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>

BuildHistory::BuildHistory(BuildsModel &builds, const ScriptModel &script,
    const ScriptParameters &parameters, const BatchModel &batches, const RunStore &store,
    QObject *parent)
    : QObject(parent)
    , m_builds(builds)
    , m_script(script)
    , m_parameters(parameters)
    , m_batches(batches)
    , m_store(store)
{ }

void BuildHistory::setExportedOnly(bool on)
{
    changeField(this, m_exportedOnly, on, &BuildHistory::exportedOnlyChanged);
}

QList<Run> BuildHistory::visibleRuns() const
{
    const QList<Run> &runs = m_builds.runs();
    if (!m_exportedOnly)
        return runs;
    QList<Run> exported;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(exported),
        [](const Run &run) { return run.isExported(); });
    return exported;
}

QList<ExportItem> BuildHistory::exportItems() const
{
    QList<ExportItem> items;
    // A stack's file keeps the same record on each of its builds: one write, one row.
    QSet<ExportRecord> written;
    for (const Run &run : m_builds.runs()) {
        for (const ExportRecord &record : run.exports) {
            // Runs come newest first, so the first build to bring a record claims it, and equal
            // records on older builds are skipped.
            if (!written.contains(record)) {
                written.insert(record);
                items.append({run, record});
            }
        }
    }
    std::stable_sort(items.begin(), items.end(),
        [](const ExportItem &a, const ExportItem &b) { return a.record.date > b.record.date; });
    return items;
}

QStringList BuildHistory::changes(const Run &run) const
{
    // The defaults of the script as it is now; the values come in name order.
    const ParamValues defaults = m_parameters.schema().defaults();
    // Both loops below fill this one map, and QMap iterates by key, so plain and stored values
    // come out as one list in name order. With defaults width 10 and height 5, a build of width 12
    // and height 5 gives the single line "width = 12".
    QMap<QString, QString> changed;
    for (auto it = run.values.cbegin(); it != run.values.cend(); ++it) {
        const auto fallback = defaults.constFind(it.key());
        if (fallback == defaults.cend() || *fallback != it.value())
            changed.insert(it.key(), it.value().display());
    }
    // A long value kept apart is described, not read back.
    for (auto it = run.storedValues.cbegin(); it != run.storedValues.cend(); ++it) {
        const auto fallback = defaults.constFind(it.key());
        if (fallback == defaults.cend() || !it->holds(*fallback))
            changed.insert(it.key(), it->display());
    }
    QStringList lines;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        lines.append(it.key() + QStringLiteral(" = ") + it.value());
    return lines;
}

QString BuildHistory::revealPath(const Run &run) const
{
    // last() needs a non-empty list, so isExported() is asked first.
    return run.isExported() ? run.exports.last().path : m_store.stlURL(run);
}

void BuildHistory::step(int offset)
{
    // Restoring would put another build under the batch's progress.
    if (m_batches.isRunning())
        return;
    const QList<Run> visible = visibleRuns();
    if (visible.isEmpty())
        return;
    // Stays 0, the newest listed build, when nothing is shown or the filter hides the shown build;
    // the offset is then not applied.
    qsizetype target = 0;
    if (const std::optional<Run> &current = m_builds.currentRun()) {
        const auto it = std::find_if(visible.begin(), visible.end(),
            [&current](const Run &run) { return run.id == current->id; });
        if (it != visible.end())
            target = (it - visible.begin()) + offset;
    }
    // The clamp stops at the ends: with five builds listed and the last one shown, +1 gives 5,
    // which becomes 4, and that build is restored again. The list is known not to be empty here,
    // so the upper bound is at least 0.
    m_builds.restore(visible.at(std::clamp<qsizetype>(target, 0, visible.size() - 1)));
}

void BuildHistory::remove(const Run &run)
{
    // Run by this model after the listing, so it never outlives it.
    changeHistory([run](const RunStore &store) { store.remove(run); },
        [this, id = run.id] {
            // applyRuns() leaves the current run alone when its id is no longer listed, so the
            // deleted build is still the current one here. If the user has moved to another build
            // meanwhile, the stage is left as it is.
            const std::optional<Run> &current = m_builds.currentRun();
            if (!current || current->id != id)
                return;
            if (!m_builds.runs().isEmpty()) {
                m_builds.restore(m_builds.runs().first());
                return;
            }
            m_builds.setCurrentRun(std::nullopt);
            m_builds.showMesh(nullptr, std::nullopt);
        });
}

void BuildHistory::dissolveStack(const QUuid &stack)
{
    // Collected on the main thread, because the lambda runs on the pool and must not read the
    // models. All kept builds are searched, also those the exported-only filter hides.
    QList<Run> members;
    for (const Run &run : m_builds.runs()) {
        if (run.stack == stack)
            members.append(run);
    }
    changeHistory([members](const RunStore &store) {
        for (const Run &run : members) {
            // Caught for each build, so one refusal does not keep the remaining members in the
            // stack; the catch in changeHistory() would end the whole loop.
            try {
                store.unstack(run);
            } catch (const TolvanError &) { }
        }
    });
}

void BuildHistory::renameStack(const QUuid &stack, const QString &typed)
{
    const std::optional<QString> &script = m_script.script();
    if (!script)
        return;
    changeHistory([stack, script = *script, typed](
                      const RunStore &store) { store.renameStack(stack, script, typed); });
}

void BuildHistory::renameCurrent(const QString &typed)
{
    if (const std::optional<Run> &current = m_builds.currentRun())
        rename(*current, typed);
}

void BuildHistory::rename(const Run &run, const QString &typed)
{
    changeHistory([run, typed](const RunStore &store) { store.rename(run, typed); });
}

void BuildHistory::stack(const Run &run, const Run &onto)
{
    changeHistory([run, onto](const RunStore &store) { store.stack(run, onto); });
}

void BuildHistory::unstack(const Run &run)
{
    changeHistory([run](const RunStore &store) { store.unstack(run); });
}

void BuildHistory::setPinned(const Run &run, bool pinned)
{
    changeHistory([run, pinned](const RunStore &store) { store.setPinned(run, pinned); });
}

void BuildHistory::setNote(const Run &run, const QString &typed)
{
    changeHistory([run, typed](const RunStore &store) { store.setNote(run, typed); });
}

QCoro::Task<> BuildHistory::addExports(const QList<ExportItem> &exports)
{
    // The task is returned rather than dropped, so the caller can wait for the records to be
    // stored.
    return changeHistory([exports](const RunStore &store) {
        for (const ExportItem &item : exports) {
            try {
                store.addExport(item.run, item.record);
            } catch (const TolvanError &) { }
        }
    });
}

QCoro::Task<> BuildHistory::changeHistory(
    std::function<void(const RunStore &)> change, std::function<void()> then)
{
    // This object may be destroyed while the coroutine is suspended, so it is checked after each
    // wait before a member is touched.
    QPointer<BuildHistory> self(this);
    const std::optional<QString> script = m_script.script();
    if (then)
        m_afterListing.append(then);
    // Raised before the first wait, so overlapping changes see each other. With two under way the
    // count is 2: the first to end leaves 1 and returns without listing, the second leaves 0 and
    // lists for both.
    ++m_historyChanges;
    // Copied, not moved: GCC 12 destroys a coroutine's parameter twice when a lambda takes it
    // over.
    auto changing = OffThread::run([store = m_store, change] {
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
    // The follow-ups were meant for the script that was open when the change was asked for, so
    // they are dropped once another script, or none, is open.
    if (!script || m_script.script() != script) {
        m_afterListing.clear();
        co_return;
    }
    auto listing = OffThread::run([store = m_store, path = *script] { return store.list(path); });
    const QList<Run> runs = co_await std::move(listing);
    // A change begun during the listing makes this result stale. It is discarded, and the
    // follow-ups stay queued for the listing that the newer change brings.
    if (!self || m_historyChanges > 0 || m_script.script() != script)
        co_return;
    m_builds.applyRuns(runs);
    // The queue is emptied before the loop, so each follow-up runs once and one that asks for
    // another change appends to a fresh list, not to the one being walked. They run after
    // applyRuns(), since they read the new list.
    for (const std::function<void()> &waiting : std::exchange(m_afterListing, {}))
        waiting();
}
