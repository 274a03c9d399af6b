#include "FakeHost.h"

#include "WexaCore/Library/Library.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Support/ModelError.h"

#include <QFileInfo>

#include <algorithm>

QCoro::Task<BatchOutcome> FakeHost::buildBatch(BatchPlan plan)
{
    calls.append(QStringLiteral("buildBatch ") + plan.labels().join(QStringLiteral(", ")));
    if (!open)
        throw ModelError::refused(QStringLiteral("No model is open. Call load_model first."));
    BatchOutcome outcome;
    const QStringList labels = plan.labels();
    for (int index = 0; index < plan.count(); ++index) {
        Run run;
        run.id = QUuid::createUuid();
        run.scriptPath = *open;
        run.date = QDateTime::currentDateTimeUtc();
        run.values = plan.values(index);
        run.triangleCount = 12 * (index + 1);
        run.name = labels[index];
        outcome.runs.append(run);
    }
    outcome.log = log;
    co_return outcome;
}

PaintSummary FakeHost::summary() const
{
    PaintSummary result;
    for (const Solid &solid : solids) {
        result.triangleCount += solid.triangles;
        if (solid.shown() && !result.palette.contains(*solid.shown()))
            result.palette.append(*solid.shown());
        result.hasPaint = result.hasPaint || solid.paint;
        result.solids.push_back(PaintSolid {qint64(result.solids.size()), solid.triangles,
            {10, 10, 5}, {0, 0, 2.5}, solid.shown()});
    }
    return result;
}

QCoro::Task<PaintSummary> FakeHost::paintSummary()
{
    calls.append(QStringLiteral("paintSummary"));
    if (!built)
        throw ModelError::refused(QStringLiteral("No model is open. Call load_model first."));
    co_return summary();
}

QCoro::Task<PaintSummary> FakeHost::applyPaint(RGB colour, PaintTarget target)
{
    QString call = QStringLiteral("applyPaint ") + colour.hex();
    std::vector<bool> chosen(solids.size(), false);
    if (const auto *listed = std::get_if<PaintTargets::Solids>(&target)) {
        call += QStringLiteral(" solids");
        for (qint64 index : listed->indices) {
            call += QLatin1Char(' ') + QString::number(index);
            if (index < qint64(solids.size()))
                chosen[size_t(index)] = true;
        }
    } else if (const auto *replaced = std::get_if<PaintTargets::Replace>(&target)) {
        call += QStringLiteral(" replace ") + replaced->colour.hex();
        for (size_t index = 0; index < solids.size(); ++index)
            chosen[index] = solids[index].shown() == replaced->colour;
    } else if (std::holds_alternative<PaintTargets::Unpainted>(target)) {
        call += QStringLiteral(" unpainted");
        for (size_t index = 0; index < solids.size(); ++index)
            chosen[index] = !solids[index].paint;
    } else {
        call += QStringLiteral(" all");
        std::fill(chosen.begin(), chosen.end(), true);
    }
    calls.append(call);
    if (!built)
        throw ModelError::refused(
            QStringLiteral("No model is open, or its mesh cannot be read into solids."));
    if (const auto *listed = std::get_if<PaintTargets::Solids>(&target)) {
        for (qint64 index : listed->indices) {
            if (index >= qint64(solids.size()))
                throw ModelError::refused(QStringLiteral("There is no solid ")
                    + QString::number(index) + QStringLiteral(". paint_report lists ")
                    + QString::number(solids.size()) + QLatin1Char('.'));
        }
    }
    if (std::none_of(chosen.cbegin(), chosen.cend(), [](bool on) { return on; }))
        throw ModelError::refused(QStringLiteral("That target has no triangles to paint."));
    for (size_t index = 0; index < solids.size(); ++index) {
        if (chosen[index])
            solids[index].paint = colour;
    }
    co_return summary();
}

PaintSummary FakeHost::erasePaintColours()
{
    calls.append(QStringLiteral("erasePaintColours"));
    if (!built)
        throw ModelError::refused(
            QStringLiteral("Call paint_report first, so the solids are known."));
    for (Solid &solid : solids)
        solid.paint.reset();
    return summary();
}

// As the window does: a script whose own switch keeps it read only is asked for, and so is
// every file of the open project while the project is locked.
QCoro::Task<> FakeHost::allowWrite(QString file, QString, ToolCaller caller)
{
    const QFileInfo target(file);
    const bool readOnlyScript = target.suffix() == QLatin1String("scad") && target.exists()
        && !ScriptSettings::read(file).settings.editable;
    const bool inLockedProject = locked && open && Library::projectFolder(*open)
        && file.startsWith(*Library::projectFolder(*open) + QLatin1Char('/'));
    if (!readOnlyScript && !inLockedProject)
        co_return;
    calls.append(QStringLiteral("allowWrite ") + file);
    askers.append(caller.kind);
    if (!writesAllowed)
        throw ModelError::refused(QStringLiteral("The user kept ") + QFileInfo(file).fileName()
            + QStringLiteral(" as it is."));
}

void FakeHost::didWrite(const QString &path)
{
    calls.append(QStringLiteral("didWrite ") + path);
}

WebSearch::Fetch FakeHost::webFetch() const
{
    return fetch;
}

QString FakeHost::projectBrief() const
{
    return open ? QStringLiteral("Project at ") + Library::project(*open).id : QString();
}

bool FakeHost::openProjectLocked() const
{
    return locked;
}
