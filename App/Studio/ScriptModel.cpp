// The open script's state: installing and clearing it, its values and presets, and the source
// key made off the main thread.

#include "App/Studio/ScriptModel.h"

#include "App/Studio/BuildsModel.h"
#include "App/Studio/ChangeField.h"
#include "App/Studio/Studio.h"

#include "WexaCore/Builds/FileWatcher.h"
#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Library/SourceKey.h"
#include "WexaCore/Scripts/IncludeCheck.h"
#include "WexaCore/Scripts/PresetFile.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/OffThread.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QFileInfo>
#include <QProcessEnvironment>

ScriptModel::ScriptModel(Studio &studio)
    : QObject(&studio)
    , m_studio(studio)
{
    m_settingsTick.setSingleShot(true);
    m_settingsTick.setInterval(settingsDelayMs);
    connect(&m_settingsTick, &QTimer::timeout, this, &ScriptModel::writeSettings);
    m_checkTick.setSingleShot(true);
    m_checkTick.setInterval(checkDelayMs);
    m_localCheckTick.setSingleShot(true);
    m_localCheckTick.setInterval(localCheckDelayMs);
    connect(&m_localCheckTick, &QTimer::timeout, this, &ScriptModel::startLocalCheck);
    connect(
        &studio.settings().defaults(), &UserDefaults::changed, this, [this](const QString &key) {
            if (key == formatOnSaveKey)
                Q_EMIT formatOnSaveChanged();
        });
}

ScriptModel::~ScriptModel() = default;

bool ScriptModel::formatOnSave() const
{
    return m_studio.settings().defaults().boolValue(formatOnSaveKey).value_or(false);
}

void ScriptModel::setFormatOnSave(bool on)
{
    m_studio.settings().writeBool(formatOnSaveKey, on);
}

void ScriptModel::install(const QString &path, const QString &text, const ScriptSchema &schema,
    const QStringList &missingIncludes, const ScriptSettings::Loaded &settings)
{
    changeField(this, m_script, std::optional<QString>(path), &ScriptModel::scriptChanged);
    setSession(SourceSession(SourceBuffer(path, text)));
    setSourceError(settings.problem);
    setSourceConflict(std::nullopt);
    changeField(this, m_schema, schema, &ScriptModel::schemaChanged);
    changeField(this, m_missingIncludes, missingIncludes, &ScriptModel::missingIncludesChanged);
    changeField(
        this, m_editingAllowed, settings.settings.editable, &ScriptModel::editingAllowedChanged);
    readPresets(path);
    watch(path);
    refreshKey();
    checkAfresh();
}

void ScriptModel::writePending()
{
    if (m_settingsTick.isActive())
        writeSettings();
}

void ScriptModel::stopScriptWork()
{
    stopWatching();
    m_settingsTick.stop();
    m_checkTick.stop();
    m_localCheckTick.stop();
    m_studio.tasks().localCheck.cancel();
    m_studio.tasks().check.cancel();
    m_studio.tasks().sourceKey.cancel();
}

void ScriptModel::clear()
{
    stopScriptWork();
    changeField(this, m_script, std::nullopt, &ScriptModel::scriptChanged);
    setSession(std::nullopt);
    setSourceError(std::nullopt);
    setSourceConflict(std::nullopt);
    setFindings({});
    changeField(this, m_editingAllowed, false, &ScriptModel::editingAllowedChanged);
    changeField(this, m_schema, ScriptSchema::empty(), &ScriptModel::schemaChanged);
    setValues({});
    changeField(this, m_missingIncludes, QStringList(), &ScriptModel::missingIncludesChanged);
    changeField(this, m_presets, ParameterSets::empty(), &ScriptModel::presetsChanged);
    changeField(this, m_presetList, QList<Preset>(), &ScriptModel::presetListChanged);
    changeField(this, m_presetMessage, std::nullopt, &ScriptModel::presetMessageChanged);
    changeField(this, m_sourceKey, std::nullopt, &ScriptModel::sourceKeyChanged);
}

void ScriptModel::setSession(const std::optional<SourceSession> &session)
{
    changeField(this, m_session, session, &ScriptModel::sessionChanged);
}

void ScriptModel::setSourceError(const std::optional<QString> &error)
{
    changeField(this, m_sourceError, error, &ScriptModel::sourceErrorChanged);
}

void ScriptModel::setSourceConflict(const std::optional<SourceConflict> &conflict)
{
    changeField(this, m_sourceConflict, conflict, &ScriptModel::sourceConflictChanged);
}

void ScriptModel::setFindings(const QList<ScadFinding> &findings)
{
    changeField(this, m_findings, findings, &ScriptModel::findingsChanged);
}

void ScriptModel::setValues(const ParamValues &values)
{
    changeField(this, m_values, values, &ScriptModel::valuesChanged);
}

void ScriptModel::set(
    const QString &name, const ParamValue &value, const std::optional<QString> &forScript)
{
    if (forScript && forScript != m_script)
        return;
    if (!m_schema.defaults().contains(name))
        return;
    const auto held = m_values.constFind(name);
    if (held != m_values.cend() && *held == value)
        return;
    ParamValues values = m_values;
    values.insert(name, value);
    setValues(values);
    m_studio.builds().markStale();
    m_studio.builds().scheduleLivePreview();
    scheduleSettingsWrite();
}

void ScriptModel::reset(const QString &name)
{
    const ParamValues defaults = m_schema.defaults();
    const auto found = defaults.constFind(name);
    if (found != defaults.cend())
        set(name, *found);
}

void ScriptModel::applyPreset(const Preset &preset)
{
    setValues(m_schema.values(preset.values));
    m_studio.builds().markStale();
    m_studio.builds().scheduleLivePreview();
    scheduleSettingsWrite();
}

void ScriptModel::resetAll()
{
    setValues(m_schema.defaults());
    m_studio.builds().markStale();
    m_studio.builds().scheduleLivePreview();
    scheduleSettingsWrite();
}

int ScriptModel::changedCount() const
{
    const ParamValues defaults = m_schema.defaults();
    int count = 0;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const auto found = defaults.constFind(it.key());
        count += (found == defaults.cend() || !(*found == it.value())) ? 1 : 0;
    }
    return count;
}

void ScriptModel::savePreset(const QString &name, const std::optional<QString> &note, bool pinned)
{
    if (!m_script)
        return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    Preset preset;
    preset.name = trimmed;
    preset.note = note;
    preset.pinned = pinned;
    preset.values = Preset::changed(m_values, m_schema.defaults());
    try {
        PresetFile::save(
            preset, ParameterSets::url(*m_script), m_schema, QDateTime::currentDateTimeUtc());
    } catch (const TolvanError &error) {
        changeField(this, m_presetMessage, std::optional<QString>(error.message()),
            &ScriptModel::presetMessageChanged);
        return;
    }
    readPresets(*m_script);
}

void ScriptModel::readPresets(const QString &path)
{
    changeField(this, m_presetMessage, std::nullopt, &ScriptModel::presetMessageChanged);
    changeField(this, m_presetList, QList<Preset>(), &ScriptModel::presetListChanged);
    const QString file = ParameterSets::url(path);
    try {
        ParameterSets sets = ParameterSets::read(file);
        QList<Preset> list = PresetFile::read(file, m_schema);
        std::stable_sort(list.begin(), list.end(), [](const Preset &a, const Preset &b) {
            if (a.pinned != b.pinned)
                return a.pinned;
            return a.name.toLower() < b.name.toLower();
        });
        changeField(this, m_presets, sets, &ScriptModel::presetsChanged);
        changeField(this, m_presetList, list, &ScriptModel::presetListChanged);
    } catch (const TolvanError &error) {
        changeField(this, m_presets, ParameterSets::empty(), &ScriptModel::presetsChanged);
        changeField(this, m_presetMessage, std::optional<QString>(error.message()),
            &ScriptModel::presetMessageChanged);
    }
}

std::optional<QDateTime> ScriptModel::scriptModified() const
{
    if (!m_script)
        return std::nullopt;
    const QFileInfo info(*m_script);
    if (!info.exists())
        return std::nullopt;
    return info.lastModified();
}

QStringList ScriptModel::libraryPaths() const
{
    return IncludeCheck::libraryPaths(QProcessEnvironment::systemEnvironment(),
        m_studio.environment().home, m_studio.locateOpenSCAD().value_or(QString()));
}

void ScriptModel::refreshKey()
{
    if (!m_script || !m_session) {
        m_studio.tasks().sourceKey.cancel();
        return;
    }
    std::optional<QString> version;
    if (const auto program = m_studio.locateOpenSCAD()) {
        if (const auto abilities = OpenSCAD::knownAbilities(*program))
            version = abilities->version;
    }
    changeField(this, m_sourceKey, std::nullopt, &ScriptModel::sourceKeyChanged);
    keyTask(m_studio.tasks().sourceKey.begin(), *m_script, m_session->buffer.savedDiskText(),
        libraryPaths(), version);
}

QCoro::Task<> ScriptModel::keyTask(TaskSlot::Ticket ticket, QString path, QString saved,
    QStringList libraries, std::optional<QString> version)
{
    const TaskSlot::Frame frame(ticket);
    auto making = OffThread::run([path, saved, libraries, version] {
        return SourceKey::of(saved, IncludeCheck::closure(path, saved, libraries), version);
    });
    const QString key = co_await std::move(making);
    if (ticket.isCancelled())
        co_return;
    m_studio.tasks().sourceKey.finish(ticket);
    changeField(this, m_sourceKey, std::optional<QString>(key), &ScriptModel::sourceKeyChanged);
}

void ScriptModel::learnVersion()
{
    const auto program = m_studio.locateOpenSCAD();
    if (!program)
        return;
    versionTask(m_studio.tasks().version.begin(), *program);
}

QCoro::Task<> ScriptModel::versionTask(TaskSlot::Ticket ticket, QString program)
{
    const TaskSlot::Frame frame(ticket);
    auto asking = OffThread::run([program] { OpenSCAD::cachedAbilities(program); });
    co_await std::move(asking);
    if (ticket.isCancelled())
        co_return;
    m_studio.tasks().version.finish(ticket);
    // A key made before the version was known must not match one made after.
    refreshKey();
}
