#pragma once

#include "WexaCore/Builds/BuildResult.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Meshes/BuiltMesh.h"

#include <memory>
#include <optional>

// A build from script to mesh in memory: OpenSCAD writes a temporary file "wexa-<UUID>" in the
// temporary folder (3MF with colours when the executable has Manifold, else binary STL, which it
// writes far faster and which carries no colours), the file is read on the thread pool, and it
// is removed on every way out. Builds, previews, plates and batch pieces all come through here,
// so they make the same choice.
struct MeshBuild
{
    std::shared_ptr<const BuiltMesh> mesh;
    BuildResult result;
    // Seconds spent reading the mesh.
    double meshLoad = 0;

    // The mesh as binary STL for the run store: OpenSCAD's own file when it wrote one (so a
    // build is not encoded twice), else the mesh encoded now.
    QByteArray binarySTL() const { return m_stl.isEmpty() ? mesh->mesh.binarySTL() : m_stl; }

    // Throws BuildError, TaskCancelled, or the mesh readers' errors.
    static QCoro::Task<MeshBuild> run(OpenSCAD openscad, QString script, QStringList defines,
                                      double timeout, std::shared_ptr<CancelFlag> cancel,
                                      std::optional<int> plate = std::nullopt);
    // The temporary file's path for a format suffix (".3mf" or ".stl").
    static QString temporaryPath(const QString &suffix);

private:
    QByteArray m_stl;
};
