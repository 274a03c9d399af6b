#pragma once

#include "App/Studio/StudioStatus.h"

#include "WexaCore/Support/TaskSlot.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

class BuildsModel;
struct StudioTasks;

// How the exports show in the builds' status: a failure as `failed`, and a rebuild of plates as
// `building` in the build slot that builds use. A later successful export puts back the status
// the failure replaced, and a rebuild that fails gives way to the status its `building`
// replaced. Main thread only.
class ExportStatus : public QObject
{
    Q_OBJECT

public:
    ExportStatus(BuildsModel &builds, const StudioTasks &tasks, QObject *parent = nullptr);

    // Shows an export's failure, keeping the status it replaces.
    void fail(const QString &message);
    // Shows that writing an export failed, and why.
    void failWriting(const QString &reason);
    // An export succeeded: its earlier failure, still shown, gives way to what it replaced.
    void succeeded();
    // The status shows plates being built; the build slot's task they are built in.
    TaskSlot::Ticket beginPlates();
    // Plates were written: the status shows it.
    void platesDone();

    // Awaits a step of an export that runs off the main thread (reading the meshes, writing the
    // files); what it throws shows as the export's failure, "Export failed: " and the reason.
    // Its result; none when it failed or the exports went away meanwhile.
    template <typename Result>
    QCoro::Task<std::optional<Result>> exportStep(QCoro::Task<Result> step);

private:
    BuildsModel &m_builds;
    const StudioTasks &m_tasks;
    // The failure an export showed and the status it replaced.
    std::optional<std::pair<StudioStatus, StudioStatus>> m_failure;
    // The build slot's generation of the last plate rebuild and the status its `building`
    // replaced, which a failure of the rebuild replaces in turn.
    std::optional<std::pair<quint64, StudioStatus>> m_beforePlates;
};

template <typename Result>
QCoro::Task<std::optional<Result>> ExportStatus::exportStep(QCoro::Task<Result> step)
{
    QPointer<ExportStatus> self(this);
    std::optional<Result> result;
    std::optional<QString> failure;
    try {
        result = co_await std::move(step);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return std::nullopt;
    if (failure)
        failWriting(*failure);
    co_return result;
}
