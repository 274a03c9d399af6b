// Opening a script: the request, the read off the main thread, the one-shot install of what was
// read, and the end of a load.

#include "App/Studio/Studio.h"

#include "App/Studio/PoolResult.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/Library.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Scripts/ParameterSets.h"
#include "WexaCore/Scripts/PresetFile.h"
#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/ScriptSettings.h"
#include "WexaCore/Scripts/SourceFile.h"
#include "WexaCore/Support/UserDefaults.h"
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QFileInfo>
#include <QProcessEnvironment>

#include <qcoro/qcorosignal.h>

void Studio::open(const QString &path)
{
    openWhenLeft(path);
}

QCoro::Task<> Studio::openWhenLeft(QString path)
{
    QPointer<Studio> self(this);
    const bool go = co_await canLeaveOpenScript(QStringLiteral("switch models"));
    if (!self || !go)
        co_return;
    const QString identity = Library::identity(path);
    for (const ScriptEntry &entry : std::as_const(m_entries)) {
        if (entry.identity() == identity) {
            path = entry.path;
            break;
        }
    }
    startLoad(path);
}

void Studio::cancelScriptWork()
{
    m_meshSlot.cancel();
    stopWatching();
    m_settingsTick.stop();
}

void Studio::startLoad(const QString &path)
{
    cancelScriptWork();
    setLog({});
    const TaskSlot::Ticket ticket = m_openSlot.begin();
    change(m_loadingScript, std::optional<QString>(path), &Studio::loadingScriptChanged);
    setStatus(Status::opening());
    loadTask(ticket, path);
}

void Studio::loadTask(TaskSlot::Ticket ticket, QString path)
{
    auto work = QtConcurrent::run(
        [path, store = m_store, home = m_environment.home] { return read(path, store, home); });
    deliverQueued(std::move(work), this, [this, ticket, path](const ReadResult &result) {
        if (!m_openSlot.isCurrent(ticket))
            return;
        m_openSlot.finish(ticket);
        if (const auto *failure = std::get_if<LoadFailure>(&result)) {
            setStatus(Status::failed(failure->message));
            settleLoad();
            return;
        }
        install(std::get<Loaded>(result), path);
    });
}

Studio::ReadResult Studio::read(const QString &path, const RunStore &store, const QString &home)
{
    Loaded loaded;
    try {
        loaded.text = SourceFile::read(path, scriptLimit);
    } catch (const SourceFile::Failure &failure) {
        return LoadFailure {SourceFile::message(failure, path)};
    } catch (...) {
        return LoadFailure {QStringLiteral("Cannot read %1. Check its permissions.")
                                .arg(QFileInfo(path).fileName())};
    }
    loaded.schema = ScadParser::parse(loaded.text);
    loaded.runs = store.list(path);
    const QStringList libraries
        = IncludeCheck::libraryPaths(QProcessEnvironment::systemEnvironment(), home);
    loaded.missingIncludes = IncludeCheck::unresolved(loaded.schema.includes, path, libraries);
    return loaded;
}

void Studio::install(const Loaded &loaded, const QString &path)
{
    change(m_script, std::optional<QString>(path), &Studio::scriptChanged);
    setSession(SourceSession(SourceBuffer(path, loaded.text)));
    setSourceError(std::nullopt);
    setSourceConflict(std::nullopt);
    change(m_schema, loaded.schema, &Studio::schemaChanged);
    change(m_runs, loaded.runs, &Studio::runsChanged);
    change(m_missingIncludes, loaded.missingIncludes, &Studio::missingIncludesChanged);

    Placement placement;
    if (const auto stored = m_defaults->jsonValue(placementKey()); stored && stored->isObject())
        placement = Placement::fromJson(stored->toObject()).value_or(Placement::identity());
    setPlacement(placement);
    setStageTool(std::nullopt);
    writeString(QStringLiteral("lastScript"), path);
    setLog({});
    setPicks({});
    readPresets(path);
    watch(path);

    // The values file is read before the shown build is chosen, so the stage shows a build of
    // the values the inspector shows. Without stored values the newest build decides them.
    const ScriptSettings::Loaded settings = ScriptSettings::read(path);
    change(m_editingAllowed, settings.settings.editable, &Studio::editingAllowedChanged);
    if (settings.problem)
        setSourceError(settings.problem);
    const bool storedValues = !settings.settings.values.isEmpty();
    const ParamValues wanted = m_schema.values(settings.settings.values);

    std::optional<Run> shown;
    for (const Run &run : std::as_const(m_runs)) {
        if (storedValues && !(m_schema.values(run.values) == wanted))
            continue;
        if (!run.imported) {
            shown = run;
            break;
        }
        if (!shown)
            shown = run;
    }
    if (shown) {
        restore(*shown);
    } else {
        setValues(wanted);
        showMesh(nullptr, std::nullopt);
        change(m_currentRun, std::optional<Run>(), &Studio::currentRunChanged);
        setStatus(storedValues && !m_runs.isEmpty() ? Status::stale() : Status::idle());
    }
    settleLoad();
}

void Studio::settleLoad()
{
    change(m_loadingScript, std::optional<QString>(), &Studio::loadingScriptChanged);
    Q_EMIT loadSettled();
}

QCoro::Task<> Studio::waitForLoad()
{
    QPointer<Studio> self(this);
    while (self && m_loadingScript)
        co_await qCoro(this, &Studio::loadSettled);
}

void Studio::readPresets(const QString &path)
{
    change(m_presetMessage, std::optional<QString>(), &Studio::presetMessageChanged);
    change(m_presetList, QList<Preset>(), &Studio::presetListChanged);
    const QString file = ParameterSets::url(path);
    try {
        ParameterSets sets = ParameterSets::read(file);
        QList<Preset> list = PresetFile::read(file, m_schema);
        std::stable_sort(list.begin(), list.end(), [](const Preset &a, const Preset &b) {
            if (a.pinned != b.pinned)
                return a.pinned;
            return a.name.toLower() < b.name.toLower();
        });
        change(m_presets, sets, &Studio::presetsChanged);
        change(m_presetList, list, &Studio::presetListChanged);
    } catch (const TolvanError &error) {
        change(m_presets, ParameterSets::empty(), &Studio::presetsChanged);
        change(m_presetMessage, std::optional<QString>(error.message()),
            &Studio::presetMessageChanged);
    }
}

void Studio::watch(const QString &path)
{
    stopWatching();
    const QFileInfo info(path);
    if (info.exists())
        m_watchStamp = std::make_pair(info.lastModified(), info.size());
    m_watchTimer.start();
}

void Studio::stopWatching()
{
    m_watchTimer.stop();
    m_watchStamp.reset();
}

// A stat of one file each half second: cheap enough for the main thread, and it keeps every
// reload on the thread that owns the session.
void Studio::pollScript()
{
    if (!m_script)
        return;
    const QFileInfo info(*m_script);
    std::optional<std::pair<QDateTime, qint64>> stamp;
    if (info.exists())
        stamp = std::make_pair(info.lastModified(), info.size());
    if (stamp == m_watchStamp)
        return;
    m_watchStamp = stamp;
    reloadFromDisk();
}

std::optional<QString> Studio::sourceKey() const
{
    if (!m_script || !m_session)
        return std::nullopt;
    const QString saved = m_session->buffer.savedDiskText();
    const auto program = locateOpenSCAD();
    std::optional<QString> version;
    if (program) {
        if (const auto abilities = OpenSCAD::knownAbilities(*program))
            version = abilities->version;
    }
    return SourceKey::of(saved, IncludeCheck::closure(*m_script, saved, libraryPaths()), version);
}

std::optional<QDateTime> Studio::scriptModified() const
{
    if (!m_script)
        return std::nullopt;
    const QFileInfo info(*m_script);
    if (!info.exists())
        return std::nullopt;
    return info.lastModified();
}

QStringList Studio::libraryPaths() const
{
    return IncludeCheck::libraryPaths(QProcessEnvironment::systemEnvironment(), m_environment.home,
        locateOpenSCAD().value_or(QString()));
}
