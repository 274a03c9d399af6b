#pragma once

#include "WexaCore/Library/Run.h"
#include "WexaCore/Meshes/BambuProfile.h"
#include "WexaCore/Meshes/ThreeMFPlate.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class BatchModel;
class BuildExport;
class BuildsModel;
class ExportModel;
class ExportStatus;
class RunStore;
class ScriptModel;
class ScriptParameters;
class ServiceSettings;
class StageTools;
struct StudioTasks;

// The exports of several parts of the open script: a stack of builds in one 3MF, and every plate
// of a multi-plate script in one 3MF or one STL per plate. A multi-plate script's builds are built
// again plate by plate, one OpenSCAD run per plate in the build slot that builds use, so a build
// request stops them and they stop a running build. Main thread only; reading stored meshes and
// writing files run on the thread pool.
class PlatesExport : public QObject
{
    Q_OBJECT

public:
    // `locateOpenSCAD` finds the executable the plates are built with, none when there is none;
    // `openscadNotFound` says why there is none.
    PlatesExport(ExportModel &exports, ExportStatus &status, BuildExport &buildExport,
        const ScriptModel &script, const ScriptParameters &parameters, BuildsModel &builds,
        const BatchModel &batches, const StageTools &stage, const RunStore &store,
        ServiceSettings &services, StudioTasks &tasks,
        std::function<std::optional<QString>()> locateOpenSCAD,
        std::function<QString()> openscadNotFound, QObject *parent = nullptr);

    // Writes the exportable builds of the stack, oldest first, as one 3MF: a plate per build,
    // or all on one plate. A multi-plate script's builds are built again plate by plate.
    QCoro::Task<> exportStack(QUuid stack, bool onOnePlate);
    // Builds every plate of the shown build again and writes them as one 3MF ("3mf") or one STL
    // per plate into a chosen folder ("stl"). Nothing for a script with fewer than two plates.
    QCoro::Task<> exportPlates(QString format);

private:
    // What writing several parts needs.
    struct PartsFile
    {
        QList<ThreeMFPlate> parts;
        QString path;
        std::optional<BambuProfile> profile;
        std::optional<QList<double>> bed;
        bool onOnePlate = false;
        QString title;
    };
    // One build of a plate rebuild: its defines and the label its parts are named by.
    struct PlateOrder
    {
        QStringList defines;
        QString label;
    };

    // Whether the parts fit their plates.
    static bool write(const PartsFile &file);
    static QString buildLabel(const Run &run, qsizetype index);
    PartsFile partsFile(QList<ThreeMFPlate> parts, const QString &path, bool onOnePlate,
        const QString &title) const;
    // Writes the stack's parts and records the file on every build.
    QCoro::Task<bool> writeStack(QList<ThreeMFPlate> parts, QString script, QList<Run> builds,
        QString path, bool onOnePlate);
    // Writes rebuilt plates: one STL per plate into the folder `destination`, each under a free
    // name, or one 3MF at `destination` with the profile given. The files written. It reads the
    // model only before it first waits.
    QCoro::Task<QStringList> writePlates(QList<ThreeMFPlate> parts, QString destination, bool stl,
        std::optional<BambuProfile> profile);
    // The plates of every order built in turn in the build slot, with the progress of a stack
    // ("Build 1 of 2, plate 1 of 3") or of one build ("Plate 1 of 3"); none when the task was
    // cancelled or failed (which it shows).
    QCoro::Task<std::optional<QList<ThreeMFPlate>>> buildPlates(TaskSlot::Ticket ticket,
        QString openscad, QString script, QList<PlateOrder> orders, QList<qint64> plates,
        bool stack);
    std::optional<QString> locateForPlates();

    ExportModel &m_exports;
    ExportStatus &m_status;
    BuildExport &m_buildExport;
    const ScriptModel &m_script;
    const ScriptParameters &m_parameters;
    BuildsModel &m_builds;
    const BatchModel &m_batches;
    const StageTools &m_stage;
    const RunStore &m_store;
    ServiceSettings &m_services;
    StudioTasks &m_tasks;
    std::function<std::optional<QString>()> m_locateOpenSCAD;
    std::function<QString()> m_openscadNotFound;
};
