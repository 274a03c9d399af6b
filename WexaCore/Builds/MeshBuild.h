#pragma once

#include "WexaCore/Builds/BuildResult.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Meshes/BuiltMesh.h"

#include <QDateTime>

#include <memory>
#include <optional>

// A build from script to mesh in memory: OpenSCAD writes a temporary file "wexa-<UUID>" in the
// temporary folder (3MF with colours when the executable has Manifold, else binary STL, which it
// writes far faster and which carries no colours), and the file is read on the thread pool.
// A 3MF is removed at once; OpenSCAD's binary STL is kept, so the run store can take the file
// itself, until the last copy of the MeshBuild goes. Builds, previews, plates and batch pieces
// all come through here, so they make the same choice.
struct MeshBuild
{
    std::shared_ptr<const BuiltMesh> mesh;
    BuildResult result;
    // Seconds spent reading the mesh.
    double meshLoad = 0;

    // A new record of this build of the script with the values: a fresh id, the time now, and
    // the build's duration, size and triangle count. The caller names and keys it.
    Run madeRun(const QString &script, const ParamValues &values) const;
    // Saves the build as `run`: OpenSCAD's own binary STL moves into the store when there is one
    // (so a large mesh is neither encoded nor written twice), else the mesh is encoded now.
    // Afterwards the file belongs to the store. Throws what RunStore::save throws.
    void saveInto(
        const RunStore &store, const Run &run, const std::optional<QByteArray> &thumbnail) const;

    // Throws BuildError, TaskCancelled, or the mesh readers' errors.
    static QCoro::Task<MeshBuild> run(OpenSCAD openscad, QString script, QStringList defines,
        double timeout, std::shared_ptr<CancelFlag> cancel,
        std::optional<int> plate = std::nullopt);
    // The temporary file's path for a format suffix (".3mf" or ".stl").
    static QString temporaryPath(const QString &suffix);
    // Removes from the temporary folder the files of builds that were killed before they could
    // remove their own, once past TemporarySweep's grace period: only names temporaryPath() and
    // DefineSetFile give. A build's STL that another window still keeps that long is encoded again
    // from its mesh when it is saved. Reads the folder: call off the main thread. Never throws.
    static void sweep(const QDateTime &now);

private:
    // Removes the kept file when the last copy of the build goes.
    struct KeptFile
    {
        QString path;
        ~KeptFile();
    };
    std::shared_ptr<const KeptFile> m_stlFile;
};
