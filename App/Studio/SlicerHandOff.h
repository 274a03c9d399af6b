#pragma once

#include "WexaCore/Library/Run.h"
#include "WexaCore/Printing/Slicer.h"

#include <QString>

#include <functional>
#include <optional>

class BatchModel;
class BuildExport;
class BuildsModel;
class ExportStatus;
class ServiceSettings;

// Handing the shown build to a slicer: an STL copy in the export folder, the slicer started on
// it as a program of its own, and the copy recorded on the build. Refused while a batch runs.
// Main thread only.
class SlicerHandOff
{
public:
    // `tell` tells the user, in the window, why a command could not be carried out.
    SlicerHandOff(BuildExport &buildExport, ExportStatus &status, const BuildsModel &builds,
        const BatchModel &batches, ServiceSettings &services,
        std::function<void(const QString &)> tell);

    // The slicer of the current printer: the one it names, else the default slicer, else the
    // first; none when there is no slicer or the named one is gone.
    std::optional<Slicer> sendSlicer() const;
    // The name the current printer (or else the default) gives a slicer that no longer exists.
    std::optional<QString> missingSlicer() const;
    // Writes an STL copy of the shown build into the export folder and starts the slicer (none:
    // sendSlicer()) on it, without waiting for it; the copy is then recorded on the build.
    void sendToSlicer(const std::optional<Slicer> &slicer = std::nullopt);
    // The hand-off itself, for the window and the agent alike: the STL copy of the build, the
    // slicer started on it and the copy recorded. Returns the copy; throws the copy's or the
    // start's error, and a copy written before a failed start stays, unrecorded.
    QString handOff(const Run &run, const Slicer &slicer);

private:
    BuildExport &m_buildExport;
    ExportStatus &m_status;
    const BuildsModel &m_builds;
    const BatchModel &m_batches;
    ServiceSettings &m_services;
    std::function<void(const QString &)> m_tell;
};
