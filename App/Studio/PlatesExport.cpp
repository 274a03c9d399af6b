// Exports of several parts: a stack of builds, and the plates of a multi-plate script, built
// again one OpenSCAD run per plate in the build slot.

#include "App/Studio/PlatesExport.h"

#include "App/Studio/BatchModel.h"
#include "App/Studio/BuildExport.h"
#include "App/Studio/BuildsModel.h"
#include "App/Studio/ExportModel.h"
#include "App/Studio/ExportStatus.h"
#include "App/Studio/FreePath.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ScriptParameters.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/StageTools.h"
#include "App/Studio/StudioTasks.h"

#include "WexaCore/Builds/BuildError.h"
#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/ExportNamer.h"
#include "WexaCore/Library/RunStore.h"
#include "WexaCore/Library/RunStoreError.h"
#include "WexaCore/Meshes/MultiPlate.h"
#include "WexaCore/Meshes/ThreeMF.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Support/AtomicFile.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/TaskCancelled.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>

#include <algorithm>

namespace {

// The values a kept build was made of, its long ones read back; a build is not made again from
// values that could not all be read.
ParamValues builtValues(const RunStore &store, const Run &run)
{
    QStringList problems;
    // One unreadable value is enough to refuse the build. All the problems are joined into a
    // single message, so the user sees them together.
    ParamValues values = store.values(run, &problems);
    if (!problems.isEmpty())
        throw RunStoreError(problems.join(QLatin1Char(' ')));
    return values;
}

QString displayName(const ScriptModel &script)
{
    return ExportNamer::displayName(script.script().value_or(QString()));
}

} // namespace

PlatesExport::PlatesExport(ExportModel &exports, ExportStatus &status, BuildExport &buildExport,
    const ScriptModel &script, const ScriptParameters &parameters, BuildsModel &builds,
    const BatchModel &batches, const StageTools &stage, const RunStore &store,
    ServiceSettings &services, StudioTasks &tasks,
    std::function<std::optional<QString>()> locateOpenSCAD,
    std::function<QString()> openscadNotFound, QObject *parent)
    : QObject(parent)
    , m_exports(exports)
    , m_status(status)
    , m_buildExport(buildExport)
    , m_script(script)
    , m_parameters(parameters)
    , m_builds(builds)
    , m_batches(batches)
    , m_stage(stage)
    , m_store(store)
    , m_services(services)
    , m_tasks(tasks)
    , m_locateOpenSCAD(std::move(locateOpenSCAD))
    , m_openscadNotFound(std::move(openscadNotFound))
{ }

// The build's own name wins, then its time of day in the short local format. An invalid time
// formats as empty text, and then the position is used, counted from one: index 0 gives "Plate 1".
QString PlatesExport::buildLabel(const Run &run, qsizetype index)
{
    if (run.name)
        return *run.name;
    const QString time = QLocale().toString(run.date.time(), QLocale::ShortFormat);
    return time.isEmpty() ? QStringLiteral("Plate ") + QString::number(index + 1) : time;
}

// Takes one of two ways to the parts: a script with fewer than two plates has its stored meshes
// read, any other is built again. Both ways meet in writeStack.
QCoro::Task<> PlatesExport::exportStack(QUuid stack, bool onOnePlate)
{
    const std::optional<QString> script = m_script.script();
    if (!script || m_batches.isRunning())
        co_return;
    QList<Run> members;
    for (const Run &run : m_builds.runs()) {
        // The runs are copied, so the export keeps to the builds found now, whatever the model
        // does while the dialog or a build is waited for.
        if (run.stack == stack && run.isExportable())
            members.append(run);
    }
    // Builds of the same date keep the order the model lists them in.
    std::stable_sort(
        members.begin(), members.end(), [](const Run &a, const Run &b) { return a.date < b.date; });
    if (members.isEmpty()) {
        m_status.fail(
            QStringLiteral("Nothing in that stack can be exported yet. Press Build on the "
                           "values you want, then export."));
        co_return;
    }
    QPointer<PlatesExport> self(this);
    auto asking = m_exports.ask({ExportPlace::Kind::file, m_exports.exportFolder(),
        displayName(m_script) + QStringLiteral("-stack.3mf"), QStringLiteral("3mf"), {}, {}});
    const std::optional<QString> path = co_await std::move(asking);
    // The object may be destroyed while the dialog is open, so self is tested before any member is
    // read. If another script was opened meanwhile the export is dropped, as the members belong to
    // the earlier one.
    if (!self || !path || m_script.script() != script)
        co_return;
    m_exports.setExportNotice(std::nullopt);
    QStringList labels;
    // Labels follow the sorted order, so the fallback numbers count from the oldest build.
    for (qsizetype i = 0; i < members.size(); ++i)
        labels.append(buildLabel(members.at(i), i));

    const ScriptSchema schema = m_parameters.schema();
    const QList<qint64> plates = MultiPlate::plates(schema);
    // With plates 1, 2 and 3, a stack of two builds means six OpenSCAD runs; with one plate or
    // none, no run at all.
    const bool rebuilt = plates.size() >= 2;
    std::optional<QList<ThreeMFPlate>> parts;
    if (!rebuilt) {
        // The store, the builds, the labels and the placement are copied into the task, so the
        // pool thread touches nothing of this object. The placement is the one on the stage at
        // this moment.
        auto reading = OffThread::run(
            [store = m_store, members, labels, placement = m_stage.placement()] {
                QList<ThreeMFPlate> read;
                for (qsizetype i = 0; i < members.size(); ++i) {
                    StlMesh mesh = placement.applied(BuildExport::storedMesh(store, members.at(i)));
                    // The triangle count must be read here, before the mesh is moved into its part
                    // on the next step.
                    std::optional<MeshColours> colours
                        = store.colours(members.at(i), mesh.triangleCount());
                    read.append(ThreeMFPlate(labels.at(i), std::move(mesh), std::move(colours)));
                }
                return read;
            });
        auto step = m_status.exportStep(std::move(reading));
        parts = co_await std::move(step);
        if (!parts)
            co_return;
    } else {
        // The executable and all the values are settled before beginPlates, so a failure in either
        // leaves a running build alone.
        const std::optional<QString> openscad = locateForPlates();
        if (!openscad)
            co_return;
        QList<PlateOrder> orders;
        try {
            // The values of every build are read before the first run, so one that cannot be read
            // fails the export at once and not after the builds ahead of it.
            for (qsizetype i = 0; i < members.size(); ++i)
                orders.append(
                    {Defines::make(schema, builtValues(m_store, members.at(i))), labels.at(i)});
        } catch (const TolvanError &error) {
            m_status.fail(error.message());
            co_return;
        }
        const TaskSlot::Ticket ticket = m_status.beginPlates();
        auto building = buildPlates(ticket, *openscad, *script, orders, plates, true);
        parts = co_await std::move(building);
        // Nothing needs to be shown here: buildPlates has already shown a failure, and a cancelled
        // task ends quietly.
        if (!parts || !self)
            co_return;
    }
    auto writing = writeStack(*parts, *script, members, *path, onOnePlate);
    // False can also mean that this object is gone, so nothing of it may be touched after that
    // answer.
    const bool written = co_await std::move(writing);
    if (!written)
        co_return;
    // platesDone closes what beginPlates opened; the way through stored meshes never began it.
    if (rebuilt)
        m_status.platesDone();
    else
        m_status.succeeded();
    auto offering = m_exports.offerOpen(*path);
    co_await std::move(offering);
}

QCoro::Task<> PlatesExport::exportPlates(QString format)
{
    const std::optional<QString> script = m_script.script();
    const std::optional<Run> run = m_builds.currentRun();
    if (!script || !run || m_batches.isRunning())
        co_return;
    const ScriptSchema schema = m_parameters.schema();
    const QList<qint64> plates = MultiPlate::plates(schema);
    if (plates.size() < 2)
        co_return;
    // Here a build that cannot be exported is refused with a message, whereas exportStack passes
    // over such builds and complains only when none is left.
    if (!run->isExportable()) {
        m_status.fail(ExportModel::coarseRefusal);
        co_return;
    }
    // Read before the dialog and the builds, both of which can take long, so the file gets the
    // profile that was current when the export was asked for.
    const std::optional<BambuProfile> profile = m_exports.bambuProfile();
    const bool stl = format == QLatin1String("stl");
    const QString name = displayName(m_script);
    ExportPlace place {ExportPlace::Kind::file, m_exports.exportFolder(),
        name + QStringLiteral("-plates.3mf"), QStringLiteral("3mf"), {}, {}};
    // STL needs a folder, as it makes several files: three plates give the text "One STL per
    // plate, 3 files."
    if (stl)
        place = {ExportPlace::Kind::folder, m_exports.exportFolder(), {}, {},
            QStringLiteral("Export Here"),
            QStringLiteral("One STL per plate, %1 files.").arg(plates.size())};
    QPointer<PlatesExport> self(this);
    auto asking = m_exports.ask(place);
    const std::optional<QString> destination = co_await std::move(asking);
    if (!self || !destination || m_script.script() != script)
        co_return;
    const std::optional<QString> openscad = locateForPlates();
    if (!openscad)
        co_return;
    QStringList defines;
    try {
        defines = Defines::make(schema, builtValues(m_store, *run));
    } catch (const TolvanError &error) {
        m_status.fail(error.message());
        co_return;
    }
    const TaskSlot::Ticket ticket = m_status.beginPlates();
    // A single order with an empty label: without the stack flag the parts are named by their
    // plate alone and the label is not read.
    auto building = buildPlates(ticket, *openscad, *script, {{defines, {}}}, plates, false);
    const std::optional<QList<ThreeMFPlate>> parts = co_await std::move(building);
    if (!parts || !self)
        co_return;

    auto writing = writePlates(*parts, *destination, stl, profile);
    auto step = m_status.exportStep(std::move(writing));
    const std::optional<QStringList> outputs = co_await std::move(step);
    if (!outputs)
        co_return;
    // For STL the destination is itself the folder; for a 3MF such as /a/b/x-plates.3mf the folder
    // remembered is /a/b.
    m_exports.remember(stl ? *destination : QFileInfo(*destination).absolutePath());
    // All the files belong to the one build shown, so three STL files are recorded together on a
    // single run.
    auto recording = m_buildExport.keepRecords({*run}, format, *outputs);
    co_await std::move(recording);
    if (!self)
        co_return;
    m_status.platesDone();
    m_services.track(QStringLiteral("export"));
    // Only the single 3MF is offered for opening; an STL export ends here.
    if (stl)
        co_return;
    auto offering = m_exports.offerOpen(*destination);
    co_await std::move(offering);
}

QCoro::Task<QStringList> PlatesExport::writePlates(
    QList<ThreeMFPlate> parts, QString destination, bool stl, std::optional<BambuProfile> profile)
{
    if (!stl) {
        // partsFile reads the profile and the printer's bed from the model, so it is called before
        // the first wait. Its profile is then replaced by the one the caller took earlier.
        PartsFile file = partsFile(parts, destination, false, QStringLiteral("Plate 1"));
        file.profile = profile;
        auto writing = OffThread::run([file] { write(file); });
        co_await std::move(writing);
        co_return QStringList {destination};
    }
    // Each file is written as soon as it has a free name, so the names of one export never
    // clash with each other either.
    QStringList written;
    for (const ThreeMFPlate &part : std::as_const(parts)) {
        const QString path = FreePath::in(destination,
            ExportNamer::fileSafe(ExportNamer::sanitise(part.name)), QStringLiteral("stl"));
        // The STL bytes are made in the capture, on the calling thread; only the writing goes to
        // the pool.
        auto writing = OffThread::run(
            [path, bytes = part.mesh.binarySTL()] { AtomicFile::write(path, bytes); });
        co_await std::move(writing);
        written.append(path);
    }
    co_return written;
}

// Shows the reason itself when there is no executable, so callers just return on none.
std::optional<QString> PlatesExport::locateForPlates()
{
    if (const std::optional<QString> openscad = m_locateOpenSCAD())
        return openscad;
    m_status.fail(m_openscadNotFound());
    return std::nullopt;
}

// Runs one plate at a time, every plate of the first order before the second, and returns the
// parts in that order. The parameters are taken by value because the coroutine outlives the
// temporaries its callers pass.
QCoro::Task<std::optional<QList<ThreeMFPlate>>> PlatesExport::buildPlates(TaskSlot::Ticket ticket,
    QString openscad, QString script, QList<PlateOrder> orders, QList<qint64> plates, bool stack)
{
    const TaskSlot::Frame frame(ticket);
    const QString name = ExportNamer::displayName(script);
    QList<ThreeMFPlate> parts;
    // A failure is kept as text instead of returning from the handler, so the slot is finished and
    // the progress cleared in one place after the loops. Both loop conditions test it, so the
    // first failed plate ends the whole task.
    std::optional<QString> failure;
    std::optional<QString> failedLog;
    for (qsizetype i = 0; i < orders.size() && !failure; ++i) {
        for (qsizetype j = 0; j < plates.size() && !failure; ++j) {
            // A cancelled task returns without finishing the slot or clearing the progress, since
            // these may by now serve the build that took its place.
            if (ticket.isCancelled())
                co_return std::nullopt;
            // Counts positions, not plate numbers: for plates 2 and 5 the first run reads "plate 1
            // of 2", though OpenSCAD is asked for plate 2.
            const QString plate = QStringLiteral("plate %1 of %2").arg(j + 1).arg(plates.size());
            m_builds.setPlateProgress(stack
                    ? QStringLiteral("Build %1 of %2, ").arg(i + 1).arg(orders.size()) + plate
                    : plate.at(0).toUpper() + plate.mid(1));
            try {
                // The cancel handle goes along, so a run can be stopped midway and not just
                // between two plates.
                auto building = MeshBuild::run(OpenSCAD(openscad), script, orders.at(i).defines,
                    OpenSCAD::buildTimeout, ticket.cancel, int(plates.at(j)));
                const MeshBuild built = co_await std::move(building);
                const QString plateName = MultiPlate::plateName(name, plates.at(j));
                // In a stack the same plate comes back for every build, so the build's label goes
                // in front to tell the parts apart.
                parts.append(ThreeMFPlate(
                    stack ? orders.at(i).label + QLatin1Char(' ') + plateName : plateName,
                    built.mesh->mesh, built.mesh->colours));
            } catch (const TaskCancelled &) {
                co_return std::nullopt;
            } catch (const BuildError &error) {
                failure = error.message();
                failedLog = error.log();
            } catch (const std::exception &error) {
                failure = QString::fromUtf8(error.what());
            }
        }
    }
    // The cancel may arrive while the last run is ending, so it is tested once more. A failure of
    // a cancelled task is not shown either.
    if (ticket.isCancelled())
        co_return std::nullopt;
    // Reached after success and failure alike, so neither leaves the slot taken or old progress
    // showing.
    m_tasks.build.finish(ticket);
    m_builds.setPlateProgress(std::nullopt);
    if (failure) {
        // The log on show is replaced only when the failure brought one of its own.
        if (failedLog)
            m_builds.setLog(*failedLog);
        m_status.fail(*failure);
        co_return std::nullopt;
    }
    co_return parts;
}

// Gathers everything the writing needs from the model into a plain value, on the main thread, so
// that write can run on the pool. The bed is none when there is no current printer.
PlatesExport::PartsFile PlatesExport::partsFile(
    QList<ThreeMFPlate> parts, const QString &path, bool onOnePlate, const QString &title) const
{
    const std::optional<Printer> printer = m_services.printers().printer();
    return {std::move(parts), path, m_exports.bambuProfile(),
        printer ? std::optional(printer->bed) : std::nullopt, onOnePlate, title};
}

// Static, so that it works from the value alone and cannot reach the object from the pool thread.
bool PlatesExport::write(const PartsFile &file)
{
    return ThreeMF::write(file.parts, file.path, file.profile, file.bed,
        file.onOnePlate ? ThreeMF::Arrangement::onePlate : ThreeMF::Arrangement::platePerBuild,
        file.title);
}

QCoro::Task<bool> PlatesExport::writeStack(
    QList<ThreeMFPlate> parts, QString script, QList<Run> builds, QString path, bool onOnePlate)
{
    auto writing = OffThread::run(
        [file = partsFile(parts, path, onOnePlate,
             ExportNamer::displayName(script) + QStringLiteral(" stack"))] { return write(file); });
    auto step = m_status.exportStep(std::move(writing));
    // Two answers in one: none means the step gave no result and the export ends, while false
    // means the file was written but its parts do not fit, which brings up the notice. A true
    // answer clears the notice.
    const std::optional<bool> fits = co_await std::move(step);
    if (!fits)
        co_return false;
    m_exports.setExportNotice(*fits ? std::nullopt : std::optional(ExportModel::largeNotice));
    m_exports.remember(QFileInfo(path).absolutePath());
    QPointer<PlatesExport> self(this);
    // Every build of the stack gets a record of the same single file.
    auto recording = m_buildExport.keepRecords(builds, QStringLiteral("3mf"), {path});
    co_await std::move(recording);
    if (!self)
        co_return false;
    m_services.track(QStringLiteral("export"));
    co_return true;
}
