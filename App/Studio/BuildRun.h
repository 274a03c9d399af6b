#pragma once

#include "WexaCore/Library/Run.h"
#include "WexaCore/Scripts/ScriptSchema.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class BuildTimer;
class BuildsModel;
class LibraryModel;
class RunStore;
class ScriptModel;
class ServiceSettings;
class StageTools;
struct MeshBuild;
struct StudioTasks;

// A build of the open script made by OpenSCAD in the build slot: the values made into defines,
// OpenSCAD run as a child process, the thumbnail drawn and the run stored on the thread pool;
// then its timing recorded and, while its script is still open, the build shown with its log and
// status. Main thread only.
class BuildRun
{
public:
    // What a build task carries from its request.
    struct Order
    {
        QString openscad;
        QString script;
        // The values are turned into defines by the task; the quality's come after them.
        ScriptSchema schema;
        ParamValues values;
        QStringList quality;
        bool preview = false;
        std::optional<QString> key;
        std::optional<QString> name;
    };

    // `timer` records the timing of every build stored.
    BuildRun(BuildsModel &builds, BuildTimer &timer, const ScriptModel &script, StageTools &stage,
        LibraryModel &library, ServiceSettings &services, const RunStore &store,
        StudioTasks &tasks);

    // Builds the order as the ticket's task of the build slot. Its end is told on every way out,
    // after what the task applied, so a waiter reads the window as the task left it.
    QCoro::Task<> run(TaskSlot::Ticket ticket, Order order);

private:
    static Run madeRun(const Order &order, const MeshBuild &built);

    BuildsModel &m_builds;
    BuildTimer &m_timer;
    const ScriptModel &m_script;
    StageTools &m_stage;
    LibraryModel &m_library;
    ServiceSettings &m_services;
    const RunStore &m_store;
    StudioTasks &m_tasks;
};
