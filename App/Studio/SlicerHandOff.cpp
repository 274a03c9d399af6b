// Handing the shown build to a slicer: an STL copy in the export folder, the slicer started on
// it as a program of its own, and the copy recorded on the build.

#include "App/Studio/ExportModel.h"

#include "App/Studio/Studio.h"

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

std::optional<Slicer> ExportModel::sendSlicer() const
{
    const ServiceSettings &services = m_studio.services();
    const QList<Slicer> &slicers = services.slicers();
    const QString wanted = wantedSlicer(services);
    for (const Slicer &slicer : slicers) {
        if (slicer.name == wanted)
            return slicer;
    }
    // A name that is gone picks no other slicer behind the user's back.
    if (!wanted.isEmpty() || slicers.isEmpty())
        return std::nullopt;
    return slicers.first();
}

std::optional<QString> ExportModel::missingSlicer() const
{
    const ServiceSettings &services = m_studio.services();
    const QString wanted = wantedSlicer(services);
    if (wanted.isEmpty() || services.slicers().isEmpty())
        return std::nullopt;
    for (const Slicer &slicer : services.slicers()) {
        if (slicer.name == wanted)
            return std::nullopt;
    }
    return wanted;
}

void ExportModel::sendToSlicer(const std::optional<Slicer> &chosen)
{
    const std::optional<Run> run = m_studio.builds().currentRun();
    if (batchRuns() || !run)
        return;
    if (!chosen) {
        if (const std::optional<QString> missing = missingSlicer()) {
            fail(QStringLiteral("Cannot send to “%1”. No slicer of that name is set up any more: "
                                "choose another for this printer in Settings.")
                     .arg(*missing));
            return;
        }
    }
    const std::optional<Slicer> slicer = chosen ? chosen : sendSlicer();
    if (!slicer)
        return;
    if (!run->isExportable()) {
        fail(QStringLiteral("A card that is not exportable cannot go to a slicer. Press Build "
                            "for the final piece."));
        return;
    }
    try {
        handOff(*run, *slicer);
    } catch (const std::exception &error) {
        // A slicer that does not start is told in the window too: the user is waiting for it.
        const QString sentence = QStringLiteral("Send failed: ") + QString::fromUtf8(error.what());
        fail(sentence);
        m_studio.tell(sentence);
        return;
    }
    succeeded();
}

QString ExportModel::handOff(const Run &run, const Slicer &slicer)
{
    const QString stl = QStringLiteral("stl");
    // A copy written before a failed start stays, without a record.
    const QString copy = exportCopy(run, stl);
    slicer.launch(copy);
    record(run, stl, copy);
    m_studio.services().track(QStringLiteral("export"));
    return copy;
}
