// Start-up of the window model and what it shares with every member; opening and leaving a
// script: the request, the read off the main thread, the one-shot install of what was read into
// the members, the end of a load, and the guard of unsaved text.

#include "App/Studio/Studio.h"

#include "WexaCore/Agent/FileTools.h"
#include "WexaCore/Builds/MeshBuild.h"
#include "WexaCore/Launch/FileReveal.h"
#include "WexaCore/Launch/LaunchError.h"
#include "WexaCore/Launch/XdgOpen.h"
#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/DragFile.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/LibraryScan.h"
#include "WexaCore/Library/ProjectCopy.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/SideFileSweep.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"
#include "WexaCore/Usage/Analytics.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QSignalBlocker>
#include <QThreadPool>

#include <qcoro/qcorosignal.h>

Studio::Studio(StudioEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_store(m_environment.supportFolder + QStringLiteral("/runs"))
    , m_telemetry({m_environment.usageEndpoint, QStringLiteral("tolvan"), Analytics::version(),
          Analytics::os(), m_environment.supportFolder + QStringLiteral("/telemetry.json"),
          m_environment.supportFolder + QStringLiteral("/install-id"), {},
          m_environment.usageSender})
    , m_settings(m_environment.defaults)
    , m_openscadInstaller(m_environment.openscadInstall)
    , m_openscad(m_settings, m_environment.openscad)
    , m_libraryGroups(m_settings, this)
    , m_library(
          m_settings, m_tasks, m_store, m_libraryGroups, m_environment.home,
          [this] { return loadingScript(); }, [this] { return m_script.script(); }, this)
    , m_newModelForm(
          m_library, [this](const QString &path) { open(path); }, this)
    , m_parameters(m_script, m_builds, this)
    , m_script(
          m_parameters, m_builds, m_library, m_tasks, m_settings, m_environment.home,
          [this] { return locateOpenSCAD(); }, this)
    , m_receiver(
          m_library, m_script, m_tasks, [this](const QString &path) { open(path); },
          [this](const QString &sentence) { tell(sentence); }, this)
    , m_stagePaint(m_builds, m_tasks, this)
    , m_stage(m_builds, m_stagePaint, m_script, m_services, m_settings, this)
    , m_builds(
          m_settings, m_script, m_parameters, m_stage, m_stagePaint, m_batches, m_library,
          m_services, m_store, m_tasks, [this] { return loadingScript().has_value(); },
          [this] { return locateOpenSCAD(); }, [this] { return openscadNotFound(); }, this)
    , m_batches(m_builds, m_parameters, m_tasks, this)
    , m_batchRun(
          m_batches, m_builds, m_script, m_parameters, m_stage, m_quickLook, m_library, m_services,
          m_store, m_tasks, [this] { return locateOpenSCAD(); }, this)
    , m_history(m_builds, m_script, m_parameters, m_batches, m_store, this)
    , m_quickLook(m_builds, m_batches, m_store, m_tasks, this)
    , m_setImport(
          m_script, m_parameters, m_builds, m_library, m_store, m_tasks,
          [this] { return locateOpenSCAD(); }, this)
    , m_buildDrag(m_builds, m_script, m_store, m_environment.dragFolder)
    , m_exports(
          m_settings, m_script, m_services, m_environment.home, [this] { return prompts(); }, this)
    , m_exportStatus(m_builds, m_tasks, this)
    , m_buildExport(m_exports, m_exportStatus, m_script, m_parameters, m_builds, m_batches,
          m_history, m_stage, m_store, m_services, this)
    , m_platesExport(
          m_exports, m_exportStatus, m_buildExport, m_script, m_parameters, m_builds, m_batches,
          m_stage, m_store, m_services, m_tasks, [this] { return locateOpenSCAD(); },
          [this] { return openscadNotFound(); }, this)
    , m_slicerHandOff(m_buildExport, m_exportStatus, m_builds, m_batches, m_services,
          [this](const QString &sentence) { tell(sentence); })
    , m_services(m_settings, m_mcp, m_host, m_telemetry, m_environment.usageConfigured, this)
    , m_approvals(m_script, this)
    , m_host(*this)
    , m_chat(m_host)
    , m_projectActions(m_library, m_libraryGroups, m_script, m_chat, m_store,
          {[this](const QString &path) { open(path); }, [this] { closeScript(); },
              [this](QString action) { return canLeaveOpenScript(std::move(action)); },
              [this] { stopBuildsOfOpenScript(); },
              [this](const QString &path) { forgetLastScript(path); }},
          this)
    , m_chatFix(m_chat, m_script, m_builds)
{
    m_mcp.setVersion(Analytics::version());
    const QStringList earlierFolders = m_library.earlierFolders();
    // Each step writes back what it read or settled; a first start settles nearly every key, and
    // the file, with the whole library in it, is written once for them all.
    std::optional<QStringList> unmerged;
    m_settings.batch([&] {
        m_library.readSettings();
        m_libraryGroups.readSettings();
        m_stage.readSettings();
        if (!m_library.identitiesMerged())
            unmerged = m_library.imported();
        if (!earlierFolders.isEmpty())
            m_library.foldEarlierFolders(earlierFolders);
        m_library.installSamples();
        m_library.settleLibraryFolder();
        m_services.readSettings();
    });
    // What writes, renames, copies and builds killed in an earlier run left in the store, the
    // export folders, the projects' undo folders, the folders that hold the projects, the
    // settings folder and the temporary folder, and the files of old drags, go while the window
    // starts. (The store's renames are settled before the last script is opened, too.)
    QThreadPool::globalInstance()->start(
        [store = m_store, drags = m_environment.dragFolder, exports = m_exports.exportFolders(),
            scripts = m_library.imported(), library = m_library.libraryFolder(),
            settings = m_settings.defaults().filePath()] {
            const QDateTime now = QDateTime::currentDateTime();
            store.sweep();
            ExportModel::sweep(exports, now);
            MeshBuild::sweep(now);
            UserDefaults::sweep(settings, now);
            QStringList projects;
            QStringList holders;
            if (!library.isEmpty())
                holders.append(library);
            for (const QString &script : scripts) {
                if (const std::optional<QString> project = Library::projectFolder(script)) {
                    projects.append(*project);
                    holders.append(Library::project(script).folder);
                }
            }
            projects.removeDuplicates();
            for (const QString &project : std::as_const(projects))
                AgentTools::tidyUndo(project, now);
            holders.removeDuplicates();
            ProjectCopy::sweep(holders, now);
            if (!drags.isEmpty())
                DragFile::prune(drags, now);
        });
    m_script.learnVersion();
    const std::optional<QString> last = m_settings.defaults().stringValue(lastScriptKey);
    reopenTask(m_tasks.reopen.begin(), last.value_or(QString()), m_library.imported(),
        earlierFolders, unmerged);
    m_services.track(QStringLiteral("launch"));
    m_services.sendOrClearUsage();
}

Studio::~Studio()
{
    m_parameters.writePending();
    // The tasks are let go while events are taken; whoever listens to the models hears nothing
    // more of them, as they are about to go.
    const QSignalBlocker quiet[] {QSignalBlocker(this), QSignalBlocker(m_openscadInstaller),
        QSignalBlocker(m_openscad), QSignalBlocker(m_library), QSignalBlocker(m_parameters),
        QSignalBlocker(m_script), QSignalBlocker(m_stagePaint), QSignalBlocker(m_stage),
        QSignalBlocker(m_builds), QSignalBlocker(m_batches), QSignalBlocker(m_history),
        QSignalBlocker(m_quickLook), QSignalBlocker(m_setImport), QSignalBlocker(m_exports),
        QSignalBlocker(m_services), QSignalBlocker(m_approvals), QSignalBlocker(m_chat),
        QSignalBlocker(m_libraryGroups), QSignalBlocker(m_newModelForm), QSignalBlocker(m_receiver),
        QSignalBlocker(m_projectActions)};
    m_tasks.endAll();
}

// The last script is looked for among the library's scripts by identity, and the spellings of a
// library stored before identities are made, both resolving links on disk for every script, so
// they run on the pool, after the store has completed the renames an earlier run was killed in;
// the library's own listing goes on beside them.
QCoro::Task<> Studio::reopenTask(TaskSlot::Ticket ticket, QString last, QStringList imported,
    QStringList earlierFolders, std::optional<QStringList> unmerged)
{
    const TaskSlot::Frame frame(ticket);
    struct Found
    {
        std::optional<QString> last;
        std::optional<QHash<QString, QSet<QString>>> spellings;
    };
    auto finding = OffThread::run([last, imported, earlierFolders, unmerged, store = m_store] {
        // A rename killed in an earlier run is completed before a history is read.
        store.finishMoves();
        Found found;
        if (unmerged) {
            QStringList known;
            for (const QString &folder : earlierFolders)
                known += Library::scan(folder);
            found.spellings = Library::spellings(known + *unmerged);
        }
        if (last.isEmpty())
            return found;
        const QString wanted = Library::identity(last);
        for (const QString &path : imported) {
            if (Library::identity(path) == wanted) {
                found.last = path;
                break;
            }
        }
        return found;
    });
    const Found found = co_await std::move(finding);
    // The window model is being destroyed, and would open a script while it goes.
    if (ticket.isCancelled())
        co_return;
    m_tasks.reopen.finish(ticket);
    if (found.spellings)
        m_library.mergeIdentities(*found.spellings);
    // A script the user opened meanwhile is not replaced.
    if (found.last && !m_script.script() && !m_loadingScript)
        open(*found.last);
    Q_EMIT started();
}

void Studio::forgetLastScript(const QString &path)
{
    if (m_settings.defaults().stringValue(lastScriptKey) == path)
        m_settings.remove(lastScriptKey);
}

std::optional<QString> Studio::locateOpenSCAD() const
{
    return m_openscad.locate();
}

QString Studio::openscadNotFound() const
{
    return m_openscad.notFound();
}

bool Studio::same(const QString &a, const QString &b)
{
    return Library::identity(a) == Library::identity(b);
}

void Studio::reveal(const QString &path)
{
    tellFailure(FileReveal::show(path));
}

void Studio::openWebPage(const QUrl &url)
{
    tellFailure(XdgOpen::open(url));
}

QCoro::Task<> Studio::tellFailure(QCoro::Task<> launching)
{
    QPointer<Studio> self(this);
    try {
        co_await std::move(launching);
    } catch (const LaunchError &error) {
        // A desktop opener that runs and then finds nothing would otherwise fail unseen.
        if (self)
            self->tell(error.message());
    }
}

void Studio::tell(const QString &sentence)
{
    if (UserPrompts *asker = prompts())
        asker->tell(sentence);
}

void Studio::open(const QString &path)
{
    openWhenLeft(path, true);
}

QCoro::Task<bool> Studio::openWhenLeft(QString path, bool userAsked)
{
    QPointer<Studio> self(this);
    auto asking = canLeaveOpenScript(QStringLiteral("switch models"));
    const bool go = co_await std::move(asking);
    if (!self || !go)
        co_return false;
    // The path the library holds for the file: the one spelled alike, else the same file.
    const QList<ScriptEntry> &entries = m_library.entries();
    auto held = std::find_if(entries.cbegin(), entries.cend(),
        [&](const ScriptEntry &entry) { return entry.path == path; });
    if (held == entries.cend()) {
        const QString identity = Library::identity(path);
        held = std::find_if(entries.cbegin(), entries.cend(),
            [&](const ScriptEntry &entry) { return entry.identity() == identity; });
    }
    startLoad(held != entries.cend() ? held->path : path, userAsked);
    co_return true;
}

void Studio::leaveScript()
{
    m_parameters.writePending();
    m_script.stopScriptWork();
    m_builds.stopBuilding();
    m_setImport.stop();
    m_batches.stop();
}

void Studio::startLoad(const QString &path, bool userAsked)
{
    leaveScript();
    m_builds.setLog({});
    const TaskSlot::Ticket ticket = m_tasks.load.begin();
    if (m_loadingScript != path) {
        m_loadingScript = path;
        Q_EMIT loadingScriptChanged();
    }
    m_builds.setStatus(BuildsModel::Status::opening());
    loadTask(ticket, path, m_script.libraryPaths(), userAsked);
}

QCoro::Task<> Studio::loadTask(
    TaskSlot::Ticket ticket, QString path, QStringList libraries, bool userAsked)
{
    const TaskSlot::Frame frame(ticket);
    auto reading = OffThread::run(
        [path, store = m_store, libraries] { return read(path, store, libraries); });
    const ReadResult result = co_await std::move(reading);
    // Superseded by a later load or a close, or the window model is gone.
    if (ticket.isCancelled())
        co_return;
    m_tasks.load.finish(ticket);
    if (const auto *failure = std::get_if<LoadFailure>(&result)) {
        m_builds.setStatus(BuildsModel::Status::failed(failure->message));
        // The stage keeps the script it showed, whose build hides the status; without one it
        // shows the failure itself.
        if (userAsked && m_script.script())
            tell(failure->message);
        settleLoad();
        co_return;
    }
    install(std::get<Loaded>(result), path);
}

Studio::ReadResult Studio::read(
    const QString &path, const RunStore &store, const QStringList &libraries)
{
    Loaded loaded;
    try {
        loaded.text = SourceFile::read(path, ScriptModel::scriptLimit);
    } catch (const SourceFile::Failure &failure) {
        return LoadFailure {SourceFile::message(failure, path)};
    } catch (...) {
        return LoadFailure {QStringLiteral("Cannot read %1.").arg(QFileInfo(path).fileName())};
    }
    SideFileSweep::sweep(path);
    loaded.schema = ScadParser::parse(loaded.text);
    loaded.runs = store.list(path);
    loaded.missingIncludes = IncludeCheck::unresolved(loaded.schema.includes, path, libraries);
    loaded.settings = ScriptSettings::read(path);
    return loaded;
}

void Studio::install(const Loaded &loaded, const QString &path)
{
    m_script.install(path, loaded.text, loaded.schema, loaded.missingIncludes, loaded.settings);
    m_builds.setRuns(loaded.runs);
    m_stage.install();
    m_exports.install();
    m_settings.writeString(lastScriptKey, path);
    m_builds.setLog({});

    // The values file is read before the shown build is chosen, so the stage shows a build of
    // the values the inspector shows. Without stored values the newest build decides them; with
    // values no build was made of, the newest build is shown, stale against them.
    const ScriptSchema &schema = m_parameters.schema();
    const bool storedValues = !loaded.settings.settings.values.isEmpty();
    const ParamValues wanted = schema.values(loaded.settings.settings.values);
    const std::optional<Run> matching = BuildsModel::preferred(loaded.runs,
        [&](const Run &run) { return !storedValues || run.hasValues(schema, wanted); });
    const std::optional<Run> shown = matching
        ? matching
        : BuildsModel::preferred(loaded.runs, [](const Run &) { return true; });
    if (shown) {
        m_builds.restore(*shown);
        if (!matching)
            m_parameters.setValues(wanted);
    } else {
        m_parameters.setValues(wanted);
        m_builds.showMesh(nullptr, std::nullopt);
        m_builds.setCurrentRun(std::nullopt);
        // A script never built opens on a first preview, unless its saved sets bring their own
        // cards, the first of which is then shown.
        if (m_setImport.missing().isEmpty() && m_openscad.locate())
            m_builds.build(true, BuildName::cleaned(QStringLiteral("default")));
        else
            m_builds.setStatus(BuildsModel::Status::idle());
    }
    m_setImport.start(path);
    settleLoad();
}

void Studio::closeScript()
{
    leaveScript();
    m_tasks.load.cancel();
    m_script.clear();
    m_builds.clear();
    m_stage.clear();
    m_exports.install();
    m_settings.remove(lastScriptKey);
    settleLoad();
}

void Studio::settleLoad()
{
    if (m_loadingScript) {
        m_loadingScript.reset();
        Q_EMIT loadingScriptChanged();
    }
    Q_EMIT loadSettled();
}

QCoro::Task<> Studio::waitForLoad()
{
    QPointer<Studio> self(this);
    while (self && m_loadingScript) {
        auto settling = qCoro(this, &Studio::loadSettled);
        co_await std::move(settling);
    }
}

QCoro::Task<bool> Studio::openAndWait(QString path)
{
    QPointer<Studio> self(this);
    auto opening = openWhenLeft(std::move(path), false);
    const bool started = co_await std::move(opening);
    if (!self || !started)
        co_return started;
    auto settling = waitForLoad();
    co_await std::move(settling);
    co_return true;
}

void Studio::stopBuildsOfOpenScript()
{
    const bool busy = m_builds.status().is(BuildsModel::Status::Case::building)
        || m_builds.status().is(BuildsModel::Status::Case::opening) || m_batches.isRunning();
    m_batches.stop();
    m_builds.stopBuilding();
    m_setImport.stop();
    if (busy)
        m_builds.setStatus(BuildsModel::Status::stale());
}

QCoro::Task<bool> Studio::canLeaveOpenScript(QString action)
{
    const std::optional<QString> script = m_script.script();
    if (!script || !m_script.sourceDirty())
        co_return true;
    UserPrompts *asker = prompts();
    if (!asker)
        co_return false;
    QPointer<Studio> self(this);
    auto asking = asker->leave(QFileInfo(*script).fileName(), std::move(action));
    const LeaveAnswer answer = co_await std::move(asking);
    if (!self)
        co_return false;
    switch (answer) {
    case LeaveAnswer::save:
        m_script.saveSource();
        co_return !m_script.sourceDirty() && !m_script.sourceConflict();
    case LeaveAnswer::discard:
        m_script.discardSourceChanges();
        co_return true;
    case LeaveAnswer::cancel:
        break;
    }
    co_return false;
}

UserPrompts *Studio::prompts()
{
    Q_ASSERT_X(m_environment.prompts, "Studio", "made without the window's prompts");
    if (!m_environment.prompts)
        m_builds.setStatus(StudioStatus::failed(noPrompts));
    return m_environment.prompts;
}
