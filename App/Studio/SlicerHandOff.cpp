// Handing the shown build to a slicer: an STL copy in the export folder, the slicer started on
// it as a program of its own, and the copy recorded on the build.

#include "App/Studio/SlicerHandOff.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildExport.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ExportStatus.h"
#include "App/Studio/ServiceSettings.h"

#include <exception>

namespace {

// The slicer name the current printer asks for: its own, else the default one.
QString wantedSlicer(const ServiceSettings &services)
{
    const std::optional<Printer> printer = services.printers().printer();
    const QString named = printer ? printer->slicer : QString();
    return named.isEmpty() ? services.defaultSlicer() : named;
}

} // namespace

SlicerHandOff::SlicerHandOff(BuildExport &buildExport, ExportStatus &status,
    const BuildsModel &builds, const BatchModel &batches, ServiceSettings &services,
    std::function<void(const QString &)> tell)
    : m_buildExport(buildExport)
    , m_status(status)
    , m_builds(builds)
    , m_batches(batches)
    , m_services(services)
    , m_tell(std::move(tell))
{ }

std::optional<Slicer> SlicerHandOff::sendSlicer() const
{
    const QList<Slicer> &slicers = m_services.slicers();
    const QString wanted = wantedSlicer(m_services);
    for (const Slicer &slicer : slicers) {
        if (slicer.name == wanted)
            return slicer;
    }
    // A name that is gone picks no other slicer behind the user's back.
    if (!wanted.isEmpty() || slicers.isEmpty())
        return std::nullopt;
    return slicers.first();
}

std::optional<QString> SlicerHandOff::missingSlicer() const
{
    const QString wanted = wantedSlicer(m_services);
    if (wanted.isEmpty() || m_services.slicers().isEmpty())
        return std::nullopt;
    for (const Slicer &slicer : m_services.slicers()) {
        if (slicer.name == wanted)
            return std::nullopt;
    }
    return wanted;
}

void SlicerHandOff::sendToSlicer(const std::optional<Slicer> &chosen)
{
    const std::optional<Run> run = m_builds.currentRun();
    if (m_batches.isRunning() || !run)
        return;
    if (!chosen) {
        if (const std::optional<QString> missing = missingSlicer()) {
            m_status.fail(
                QStringLiteral("Cannot send to “%1”. No slicer of that name is set up any more: "
                               "choose another for this printer in Settings.")
                    .arg(*missing));
            return;
        }
    }
    const std::optional<Slicer> slicer = chosen ? chosen : sendSlicer();
    if (!slicer)
        return;
    if (!run->isExportable()) {
        m_status.fail(
            QStringLiteral("A card that is not exportable cannot go to a slicer. Press Build "
                           "for the final piece."));
        return;
    }
    try {
        handOff(*run, *slicer);
    } catch (const std::exception &error) {
        // A slicer that does not start is told in the window too: the user is waiting for it.
        const QString sentence = QStringLiteral("Send failed: ") + QString::fromUtf8(error.what());
        m_status.fail(sentence);
        m_tell(sentence);
        return;
    }
    m_status.succeeded();
}

QString SlicerHandOff::handOff(const Run &run, const Slicer &slicer)
{
    const QString stl = QStringLiteral("stl");
    // A copy written before a failed start stays, without a record.
    const QString copy = m_buildExport.exportCopy(run, stl);
    slicer.launch(copy);
    m_buildExport.record(run, stl, copy);
    m_services.track(QStringLiteral("export"));
    return copy;
}
