// Opening and leaving a script: the request, the read off the main thread, the one-shot install
// of what was read into the members, the end of a load, and the guard of unsaved text.

#include "App/Studio/Studio.h"

#include "WexaCore/Library/BuildName.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/SideFileSweep.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Support/OffThread.h"

#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorosignal.h>

void Studio::open(const QString &path)
{
    openWhenLeft(path);
}

QCoro::Task<bool> Studio::openWhenLeft(QString path)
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
    startLoad(held != entries.cend() ? held->path : path);
    co_return true;
}

void Studio::leaveScript()
{
    m_script.writePending();
    m_script.stopScriptWork();
    m_builds.stopBuilding();
    m_setImport.stop();
    m_batches.stop();
}

void Studio::startLoad(const QString &path)
{
    leaveScript();
    m_builds.setLog({});
    const TaskSlot::Ticket ticket = m_tasks.load.begin();
    if (m_loadingScript != path) {
        m_loadingScript = path;
        Q_EMIT loadingScriptChanged();
    }
    m_builds.setStatus(BuildsModel::Status::opening());
    loadTask(ticket, path, m_script.libraryPaths());
}

QCoro::Task<> Studio::loadTask(TaskSlot::Ticket ticket, QString path, QStringList libraries)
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
    const ScriptSchema &schema = m_script.schema();
    const bool storedValues = !loaded.settings.settings.values.isEmpty();
    const ParamValues wanted = schema.values(loaded.settings.settings.values);
    const std::optional<Run> matching = BuildsModel::preferred(loaded.runs,
        [&](const Run &run) { return !storedValues || schema.values(run.values) == wanted; });
    const std::optional<Run> shown = matching
        ? matching
        : BuildsModel::preferred(loaded.runs, [](const Run &) { return true; });
    if (shown) {
        m_builds.restore(*shown);
        if (!matching)
            m_script.setValues(wanted);
    } else {
        m_script.setValues(wanted);
        m_builds.showMesh(nullptr, std::nullopt);
        m_builds.setCurrentRun(std::nullopt);
        // A script never built opens on a first preview, unless its saved sets bring their own
        // cards, the first of which is then shown.
        if (m_setImport.missing().isEmpty() && locateOpenSCAD())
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
    auto opening = openWhenLeft(std::move(path));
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
