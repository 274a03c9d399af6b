// The host's answers about the library, the open model, its parameters, builds, batches,
// previews, paint and status, each one the window's own operation, read or waited on; and those
// that leave the window: exports of the current build, the hand-off to a slicer, new and copied
// projects, what the agent wrote, and shell commands the user allowed.

#include "App/Studio/WindowHost.h"

#include "App/Studio/Studio.h"

#include "WexaCore/Agent/ProjectBrief.h"
#include "WexaCore/Agent/ShellCommand.h"
#include "WexaCore/Agent/ToolSandbox.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/ProjectCopy.h"
#include "WexaCore/Library/ProjectScaffold.h"
#include "WexaCore/Scripts/Defines.h"
#include "WexaCore/Scripts/TextDiff.h"
#include "WexaCore/Stage/MeshScenePicture.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/NumberText.h"
#include "WexaCore/Support/OffThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace {

const QString noModel = QStringLiteral("No model is open. Call load_model first.");

QString statusText(const StudioStatus &status)
{
    switch (status.value) {
    case StudioStatus::Case::failed:
        return QStringLiteral("failed: ") + status.message;
    case StudioStatus::Case::idle:
        return QStringLiteral("idle");
    case StudioStatus::Case::opening:
        return QStringLiteral("loading");
    case StudioStatus::Case::building:
        return QStringLiteral("building");
    case StudioStatus::Case::done:
        return QStringLiteral("done");
    case StudioStatus::Case::stale:
        return QStringLiteral("changed, not built");
    }
    return {};
}

// Outside the coroutine that awaits it: GCC 12 mangles what a lambda inside a coroutine copies.
auto drawn(std::shared_ptr<const StlMesh> mesh, std::optional<MeshColours> colours,
    std::optional<QList<double>> bed, QString view)
{
    return OffThread::run([mesh = std::move(mesh), colours = std::move(colours),
                              bed = std::move(bed), view = std::move(view)] {
        return MeshScenePicture::preview(mesh, colours, bed, view);
    });
}

// The seconds an allowed command may run.
constexpr double commandTimeout = 120.0;

QString described(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The lines the rewrite adds and removes, at least 1: equal texts give no diff, and a diff
// refused for its length is one line that counts for nothing.
int changedLines(const QString &file, const QString &text)
{
    QFile current(file);
    const QString old
        = current.open(QIODevice::ReadOnly) ? QString::fromUtf8(current.readAll()) : QString();
    int changed = 0;
    const QStringList lines
        = TextDiff::unified(old, text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('+')) || line.startsWith(QLatin1Char('-')))
            ++changed;
    }
    return std::max(changed, 1);
}

} // namespace

WindowHost::WindowHost(Studio &studio)
    : m_studio(studio)
{ }

QString WindowHost::unsavedChanges(const QString &script)
{
    return QFileInfo(script).fileName()
        + QStringLiteral(" has the user's unsaved changes in the editor. Ask them to press Ctrl+S "
                         "in the editor, then try again.");
}

ModelService WindowHost::modelService() const
{
    // The versions folder lies in the window's own data folder, which is the user's one in the
    // application and a temporary one in tests.
    return ModelService({}, m_studio.library().imported(),
        m_studio.environment().supportFolder + QStringLiteral("/versions"),
        ModelService::TrashTarget::desktop());
}

std::optional<QString> WindowHost::openPath() const
{
    return m_studio.scriptModel().script();
}

QCoro::Task<> WindowHost::load(QString path)
{
    const QString script = modelService().resolve(path);
    QPointer<Studio> studio(&m_studio);
    auto opening = m_studio.openAndWait(script);
    const bool started = co_await std::move(opening);
    const std::optional<QString> open
        = studio ? studio->scriptModel().script() : std::optional<QString>();
    if (open && Studio::same(*open, script))
        co_return;
    if (!started && open)
        throw ModelError::refused(QStringLiteral("The user kept ") + QFileInfo(*open).fileName()
            + QStringLiteral(" open with its unsaved changes."));
    // The window's own sentence for the file it could not open.
    const StudioStatus status
        = studio ? studio->builds().status() : StudioStatus::failed(QString());
    if (status.is(StudioStatus::Case::failed) && !status.message.isEmpty())
        throw ModelError::refused(status.message);
    throw ModelError::refused(QFileInfo(script).fileName() + QStringLiteral(" did not open."));
}

void WindowHost::unload()
{
    const ScriptModel &model = m_studio.scriptModel();
    const std::optional<QString> &script = model.script();
    if (!script)
        return;
    if (model.sourceDirty())
        throw ModelError::refused(unsavedChanges(*script));
    m_studio.closeScript();
}

void WindowHost::hide(const QString &path)
{
    const QString identity = Library::identity(modelService().resolve(path));
    LibraryModel &library = m_studio.library();
    if (library.hidden().contains(identity))
        return;
    QSet<QString> hidden = library.hidden();
    hidden.insert(identity);
    library.setHidden(hidden);
}

void WindowHost::show(const QString &path)
{
    const QString identity = Library::identity(modelService().resolve(path));
    LibraryModel &library = m_studio.library();
    if (!library.hidden().contains(identity))
        return;
    QSet<QString> hidden = library.hidden();
    hidden.remove(identity);
    library.setHidden(hidden);
}

void WindowHost::forget(const QString &path)
{
    m_studio.projectActions().forget(path);
}

void WindowHost::checkForgettable(const QString &path)
{
    const QString script = modelService().resolve(path);
    const ScriptModel &model = m_studio.scriptModel();
    const std::optional<QString> &open = model.script();
    if (open && model.sourceDirty() && Studio::same(*open, script))
        throw ModelError::refused(unsavedChanges(*open));
}

bool WindowHost::stage(const QString &text, const QString &path)
{
    return m_studio.scriptModel().stageAgentText(text, path);
}

ParamValues WindowHost::currentValues() const
{
    return m_studio.parameters().values();
}

std::optional<QString> WindowHost::setParameter(const QString &name, const ParamValue &value)
{
    ScriptParameters &parameters = m_studio.parameters();
    const ScriptSchema &schema = parameters.schema();
    const Parameter *parameter = schema.parameter(name);
    if (!parameter || !schema.defaults().contains(name)) {
        QStringList names;
        for (const Parameter &each : schema.parameters)
            names.append(each.name);
        throw ModelError::refused(name
            + QStringLiteral(" is not a parameter of this model. It has: ")
            + names.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    try {
        Defines::check(*parameter, value);
    } catch (const TolvanError &error) {
        throw ModelError::refused(error.message());
    }
    parameters.set(name, value);
    // Written now rather than after the pause, so the answer says whether the value is kept.
    parameters.writePending();
    return m_studio.scriptModel().valuesNotKept();
}

QCoro::Task<BuildReport> WindowHost::build(ToolCaller caller)
{
    if (!m_studio.scriptModel().script())
        throw ModelError::refused(noModel);
    if (m_studio.openscad().missing())
        throw ModelError::refused(m_studio.openscad().notFound());
    QPointer<Studio> studio(&m_studio);
    auto building = m_studio.builds().buildAndWait();
    co_await std::move(building);
    if (!studio)
        co_return BuildReport {QStringLiteral("cancelled"), 0, {}, 0, {}};
    const BuildsModel &builds = studio->builds();
    if (caller.isCancelled())
        co_return BuildReport {QStringLiteral("cancelled"), 0, {}, 0, builds.log()};
    BuildReport report {statusText(builds.status()), 0, {}, 0, builds.log()};
    if (const std::optional<Run> &run = builds.currentRun())
        report.duration = run->duration;
    if (const std::shared_ptr<const StlMesh> &mesh = builds.mesh()) {
        const StlMesh::Point size = mesh->size();
        report.size = {size[0], size[1], size[2]};
        report.triangles = mesh->triangleCount();
    }
    co_return report;
}

QCoro::Task<BatchOutcome> WindowHost::buildBatch(BatchPlan plan)
{
    if (!m_studio.scriptModel().script())
        throw ModelError::refused(noModel);
    if (m_studio.builds().status().is(StudioStatus::Case::building))
        throw ModelError::refused(
            QStringLiteral("A build or batch is already running. Wait for it, then ask again."));
    auto running = m_studio.batchRun().runAndWait(std::move(plan));
    const std::optional<BatchOutcome> outcome = co_await std::move(running);
    if (!outcome)
        throw ModelError::refused(QStringLiteral(
            "The batch did not start. Check that a model is open and OpenSCAD is set."));
    co_return *outcome;
}

QCoro::Task<QByteArray> WindowHost::previewImage(QString view)
{
    const BuildsModel &builds = m_studio.builds();
    std::shared_ptr<const StlMesh> mesh = builds.mesh();
    if (!mesh)
        throw ModelError::refused(QStringLiteral("Nothing is built yet. Call build first."));
    const std::optional<Printer> printer = m_studio.services().printers().printer();
    const std::optional<QList<double>> bed
        = printer ? std::optional<QList<double>>(printer->bed) : std::nullopt;
    auto drawing = drawn(std::move(mesh), builds.colours(), bed, view);
    const std::optional<QByteArray> png = co_await std::move(drawing);
    if (!png)
        throw ModelError::refused(
            QStringLiteral("The preview did not render. Build again and retry."));
    co_return *png;
}

QCoro::Task<PaintSummary> WindowHost::paintSummary()
{
    auto summing = m_studio.stagePaint().paintSummary();
    const PaintSummary summary = co_await std::move(summing);
    co_return summary;
}

QCoro::Task<PaintSummary> WindowHost::applyPaint(RGB colour, PaintTarget target)
{
    auto painting = m_studio.stagePaint().applyPaint(colour, std::move(target));
    const PaintSummary summary = co_await std::move(painting);
    co_return summary;
}

PaintSummary WindowHost::erasePaintColours()
{
    return m_studio.stagePaint().erasePaintColours();
}

AgentHost::StatusReport WindowHost::statusReport() const
{
    const BuildsModel &builds = m_studio.builds();
    return {statusText(builds.status()), builds.log()};
}

RunStore WindowHost::runStore() const
{
    return m_studio.store();
}

bool WindowHost::webSearchEnabled() const
{
    return m_studio.services().webSearchEnabled();
}

bool WindowHost::openProjectLocked() const
{
    const ScriptModel &model = m_studio.scriptModel();
    return model.script() && !model.editingAllowed();
}

QString WindowHost::projectBrief() const
{
    const ScriptModel &model = m_studio.scriptModel();
    const std::optional<Printer> printer = m_studio.services().printers().printer();
    return ProjectBrief::of(model.script(), m_studio.parameters().values(),
        m_studio.builds().currentRun(), printer ? std::optional(printer->name) : std::nullopt,
        model.sourceDirty(), model.editingAllowed());
}

QString WindowHost::exportBuild(const QString &format)
{
    const std::optional<Run> run = m_studio.builds().currentRun();
    if (!run || !m_studio.scriptModel().script())
        throw ModelError::refused(QStringLiteral("Nothing to export. Build first."));
    BuildExport &exports = m_studio.buildExport();
    QString path;
    try {
        path = exports.exportCopy(*run, format);
    } catch (const std::exception &error) {
        throw ModelError::refused(QStringLiteral("Export failed: ") + described(error));
    }
    exports.record(*run, format, path);
    m_studio.services().track(QStringLiteral("export"));
    return path;
}

AgentHost::SlicerReport WindowHost::sendToSlicer()
{
    const std::optional<Run> run = m_studio.builds().currentRun();
    if (!run || !m_studio.scriptModel().script())
        throw ModelError::refused(QStringLiteral("Nothing to send. Build first."));
    SlicerHandOff &handOff = m_studio.slicerHandOff();
    const std::optional<Slicer> slicer = handOff.sendSlicer();
    if (!slicer)
        throw ModelError::refused(QStringLiteral("No slicer is configured. Add one in Settings."));
    QString file;
    try {
        file = handOff.handOff(*run, *slicer);
    } catch (const std::exception &error) {
        throw ModelError::refused(QStringLiteral("Send failed: ") + described(error));
    }
    const std::optional<Printer> printer = m_studio.services().printers().printer();
    return {slicer->name, printer ? printer->name : QStringLiteral("no printer selected"), file};
}

QCoro::Task<QString> WindowHost::createProject(QString name, QString parent)
{
    checkProjectFolder(parent);
    const QString script = ProjectScaffold::create(name, parent);
    importProject(script);
    auto opening = m_studio.openAndWait(script);
    co_await std::move(opening);
    co_return script;
}

QCoro::Task<QString> WindowHost::duplicateProject(QString source, QString name, QString parent)
{
    checkProjectFolder(parent);
    const QString script = ProjectCopy::duplicate(source, name, parent);
    importProject(script);
    auto opening = m_studio.openAndWait(script);
    co_await std::move(opening);
    co_return script;
}

void WindowHost::checkProjectFolder(const QString &parent) const
{
    const LibraryModel &library = m_studio.library();
    QStringList roots;
    if (!library.libraryFolder().isEmpty())
        roots.append(Library::identity(library.libraryFolder()));
    for (const QString &script : library.imported())
        roots.append(Library::identity(Library::project(script).folder));
    roots.removeDuplicates();
    const QString wanted = Library::identity(parent);
    for (const QString &root : std::as_const(roots)) {
        if (AgentTools::within(root, wanted))
            return;
    }
    throw ModelError::refused(QStringLiteral("Cannot make a project in ") + parent
        + QStringLiteral(". New projects go in the library folder or a folder that holds the "
                         "library's projects: ")
        + roots.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

void WindowHost::importProject(const QString &script)
{
    // The new-model sheet keeps making projects where the user chose, not where the agent did.
    m_studio.library().include(QDir::cleanPath(QFileInfo(script).absolutePath() + "/.."));
}

QCoro::Task<> WindowHost::allowWrite(QString file, QString text, ToolCaller caller)
{
    // Only a script carries a switch, and a file not there yet holds no text to keep.
    const QFileInfo target(file);
    if (target.suffix().toLower() != QLatin1String("scad") || !target.exists()
        || m_studio.scriptModel().editable(file))
        co_return;
    auto asking = m_studio.approvals().askToEdit(file, changedLines(file, text), caller);
    const bool allowed = co_await std::move(asking);
    if (!allowed)
        throw ModelError::refused(QStringLiteral("The user kept ") + QFileInfo(file).fileName()
            + QStringLiteral(" read only, so nothing was written. Ask them to make it writable on "
                             "the stage if they want the change."));
}

void WindowHost::didWrite(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() != QLatin1String("scad"))
        return;
    // The open script takes its new text before the tool answers, not at the next poll: the
    // agent's next call (a build, a parameter) is for the text it wrote.
    m_studio.scriptModel().followWrite(path);
    m_studio.library().rescan();
}

QCoro::Task<QString> WindowHost::runCommand(QString command, QString folder, ToolCaller caller)
{
    auto asking = m_studio.approvals().askToRun(command, folder, caller);
    const bool allowed = co_await std::move(asking);
    if (!allowed)
        throw ModelError::refused(
            QStringLiteral("The user did not allow this command, so nothing ran: ") + command);
    auto running = ShellCommand::run(command, folder, commandTimeout, caller.cancel);
    const ShellCommand::Result result = co_await std::move(running);
    co_return QStringLiteral("exit ") + NumberText::format(result.status) + QLatin1Char('\n')
        + result.output;
}
