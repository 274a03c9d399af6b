#pragma once

#include "WexaCore/Library/Run.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Meshes/BambuProfile.h"
#include "WexaCore/Meshes/Placement.h"
#include "WexaCore/Meshes/StlMesh.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class BatchModel;
class BuildHistory;
class BuildsModel;
class ExportModel;
class ExportStatus;
class ScriptModel;
class ScriptParameters;
class ServiceSettings;
class StageTools;

// The export of one build of the open script: as STL or 3MF (with the print settings in the
// current printer's slicer profile), to a file the user chooses or as a copy in the script's
// export folder, written with the part's placement; and the record each export leaves on the
// build. Main thread only; reading the stored mesh and writing the file run on the thread pool.
class BuildExport : public QObject
{
    Q_OBJECT

public:
    BuildExport(ExportModel &exports, ExportStatus &status, const ScriptModel &script,
        const ScriptParameters &parameters, BuildsModel &builds, const BatchModel &batches,
        BuildHistory &history, const StageTools &stage, const RunStore &store,
        ServiceSettings &services, QObject *parent = nullptr);

    // Asks where to save the build as "stl" or "3mf" (any other format is written as STL) and
    // writes it with the part's placement. On success the folder is remembered for the script,
    // the export is recorded on the build, and a 3MF is offered for opening.
    QCoro::Task<> exportBuild(Run run, QString format);
    // Writes the build into the script's export folder under a free name, without asking, and
    // returns the file. Records nothing. Throws SlicerError without a script or for a coarse
    // build, and the file system's or writer's error.
    QString exportCopy(const Run &run, const QString &format);
    // Adds an export record to the build in the store and reads the history again; a failure
    // to store it is ignored. On the main thread, so the agent's host answers with the record
    // in the history; the window's own exports use keepRecords().
    void record(const Run &run, const QString &format, const QString &path);
    // Adds a record of the file, made now, to each build, on the pool (BuildHistory::addExports);
    // ends once they are stored.
    QCoro::Task<> keepRecords(QList<Run> builds, QString format, QStringList paths);
    // The build's mesh as the store keeps it. Throws FileError when it cannot be read.
    static StlMesh storedMesh(const RunStore &store, const Run &run);

private:
    // What writing one build needs, taken on the main thread.
    struct BuildFile
    {
        RunStore store;
        Run run;
        QString format;
        QString path;
        Placement placement;
        QString name;
        std::optional<BambuProfile> profile;
    };

    BuildFile buildFile(const Run &run, const QString &format, const QString &path) const;
    static void write(const BuildFile &file);

    ExportModel &m_exports;
    ExportStatus &m_status;
    const ScriptModel &m_script;
    const ScriptParameters &m_parameters;
    BuildsModel &m_builds;
    const BatchModel &m_batches;
    BuildHistory &m_history;
    const StageTools &m_stage;
    const RunStore &m_store;
    ServiceSettings &m_services;
};
