// What the history strip does with the kept builds of the open script: which it lists, their
// exported files, their changed values, and deleting, unstacking and naming them. Store failures
// are not reported: the history is read again after each change, so the strip shows what the
// store really holds.

#include "App/Studio/BuildsModel.h"

#include "App/Studio/ModelChange.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Support/Error.h"

#include <algorithm>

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
    try {
        m_studio.store().remove(run);
    } catch (const TolvanError &) { }
    reloadRuns();
    if (!m_currentRun || m_currentRun->id != run.id)
        return;
    if (!m_runs.isEmpty()) {
        restore(m_runs.first());
        return;
    }
    setCurrentRun(std::nullopt);
    showMesh(nullptr, std::nullopt);
}

void BuildsModel::dissolveStack(const QUuid &stack)
{
    for (const Run &run : std::as_const(m_runs)) {
        if (run.stack != stack)
            continue;
        try {
            m_studio.store().unstack(run);
        } catch (const TolvanError &) { }
    }
    reloadRuns();
}

void BuildsModel::renameStack(const QUuid &stack, const QString &typed)
{
    const std::optional<QString> &script = m_studio.scriptModel().script();
    if (!script)
        return;
    try {
        m_studio.store().renameStack(stack, *script, typed);
    } catch (const TolvanError &) { }
    reloadRuns();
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
    if (!m_currentRun)
        return;
    // The store changes the name in the record it holds, so a change another writer made to the
    // record since it was read here is kept.
    try {
        m_studio.store().rename(*m_currentRun, typed);
    } catch (const TolvanError &) { }
    reloadRuns();
}
