// The exports' print settings, the current printer's slicer profile, the place an export starts
// in, and the questions an export asks.

#include "App/Studio/ExportModel.h"

#include "App/Studio/ChangeField.h"
#include "App/Studio/ScriptModel.h"
#include "App/Studio/ServiceSettings.h"
#include "App/Studio/SettingsWriter.h"
#include "App/Studio/UserPrompts.h"

#include "WexaCore/Printing/BambuProfiles.h"
#include "WexaCore/Printing/PrintProfile.h"
#include "WexaCore/Printing/PrintSettingsError.h"
#include "WexaCore/Support/Json.h"
#include "WexaCore/Support/TemporarySweep.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QFileInfo>
#include <QPointer>

#include <charconv>

namespace {

constexpr int defaultWalls = 2;

std::optional<ExportSettings> storedSettings(const UserDefaults &defaults, const QString &key)
{
    const std::optional<QJsonValue> json = defaults.jsonValue(key);
    if (!json)
        return std::nullopt;
    try {
        return ExportSettings::fromJson(*json);
    } catch (const PrintSettingsError &) {
        return std::nullopt;
    }
}

} // namespace

ExportModel::ExportModel(SettingsWriter &settings, const ScriptModel &script,
    const ServiceSettings &services, QString home, std::function<UserPrompts *()> prompts,
    QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_script(script)
    , m_services(services)
    , m_home(std::move(home))
    , m_prompts(std::move(prompts))
{ }

void ExportModel::install()
{
    const UserDefaults &defaults = m_settings.defaults();
    const std::optional<QString> &script = m_script.script();
    std::optional<ExportSettings> settings;
    if (script)
        settings = storedSettings(defaults, settingsPrefix + *script);
    if (!settings)
        settings = storedSettings(defaults, defaultSettingsKey);
    ExportSettings loaded = settings.value_or(ExportSettings());
    loaded.vase = script && defaults.boolValue(vasePrefix + *script).value_or(false);
    setExportSettings(loaded);
}

void ExportModel::setExportSettings(const ExportSettings &settings)
{
    changeField(this, m_exportSettings, settings, &ExportModel::exportSettingsChanged);
}

void ExportModel::saveExportSettings(const ExportSettings &settings)
{
    setExportSettings(settings);
    // Settings JSON cannot hold are kept in the window only.
    try {
        const QJsonObject own = settings.toJson();
        if (const std::optional<QString> &script = m_script.script()) {
            m_settings.writeJson(settingsPrefix + *script, own);
            m_settings.writeBool(vasePrefix + *script, settings.vase);
        }
        m_settings.writeJson(defaultSettingsKey, settings.global().toJson());
    } catch (const PrintSettingsError &) { }
}

void ExportModel::setShowExportSheet(bool on)
{
    changeField(this, m_showExportSheet, on, &ExportModel::showExportSheetChanged);
}

std::optional<BambuProfile> ExportModel::bambuProfile() const
{
    const std::optional<BambuProfile> own = BambuProfiles::profile(m_services.printers().printer());
    if (!own)
        return std::nullopt;
    return PrintProfile::applying(*own, m_exportSettings);
}

int ExportModel::profileWalls() const
{
    const std::optional<BambuProfile> own = BambuProfiles::profile(m_services.printers().printer());
    if (!own)
        return defaultWalls;
    const std::optional<QJsonObject> settings = Json::parseObject(own->settings.toUtf8());
    if (!settings)
        return defaultWalls;
    const QJsonValue walls = settings->value(QLatin1String("wall_loops"));
    if (!walls.isString())
        return defaultWalls;
    QByteArray digits = walls.toString().toUtf8();
    // from_chars takes a leading "-" but no "+".
    if (digits.startsWith('+') && !digits.startsWith("+-"))
        digits.remove(0, 1);
    int count = 0;
    const char *end = digits.constData() + digits.size();
    const auto [stop, error] = std::from_chars(digits.constData(), end, count);
    return !digits.isEmpty() && error == std::errc() && stop == end ? count : defaultWalls;
}

QString ExportModel::exportFolder() const
{
    const UserDefaults &defaults = m_settings.defaults();
    const QString script = m_script.script().value_or(QString());
    if (const std::optional<QString> own = defaults.stringValue(folderPrefix + script))
        return *own;
    if (const std::optional<QString> shared = defaults.stringValue(sharedFolderKey))
        return *shared;
    return m_home + QStringLiteral("/Documents/WexaExports");
}

QStringList ExportModel::exportFolders() const
{
    const UserDefaults &defaults = m_settings.defaults();
    QStringList folders {m_home + QStringLiteral("/Documents/WexaExports")};
    for (const QString &key : defaults.keys()) {
        if (key == sharedFolderKey || key.startsWith(folderPrefix)) {
            if (const std::optional<QString> folder = defaults.stringValue(key))
                folders.append(*folder);
        }
    }
    folders.removeDuplicates();
    return folders;
}

void ExportModel::sweep(const QStringList &folders, const QDateTime &now)
{
    // Only temporary files of our own export formats: the folder is the user's.
    const auto exported = [](const QString &target) {
        const QString suffix = QFileInfo(target).suffix().toLower();
        return suffix == QLatin1String("stl") || suffix == QLatin1String("3mf");
    };
    for (const QString &folder : folders)
        TemporarySweep::sweep(folder, exported, now);
}

void ExportModel::remember(const QString &folder)
{
    if (const std::optional<QString> &script = m_script.script())
        m_settings.writeString(folderPrefix + *script, folder);
}

QCoro::Task<std::optional<QString>> ExportModel::ask(ExportPlace place)
{
    UserPrompts *prompts = m_prompts();
    if (!prompts)
        co_return std::nullopt;
    auto asking = prompts->exportPlace(std::move(place));
    std::optional<QString> chosen = co_await std::move(asking);
    if (chosen && chosen->isEmpty())
        chosen.reset();
    co_return chosen;
}

QCoro::Task<> ExportModel::offerOpen(QString file)
{
    UserPrompts *prompts = m_prompts();
    if (!prompts)
        co_return;
    QPointer<ExportModel> self(this);
    std::optional<QString> failure;
    try {
        auto offering = prompts->offerOpen(std::move(file));
        co_await std::move(offering);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The file is written: an application that does not start says so, the export stands.
    if (self && failure)
        prompts->tell(*failure);
}

void ExportModel::setExportNotice(const std::optional<QString> &notice)
{
    changeField(this, m_exportNotice, notice, &ExportModel::exportNoticeChanged);
}
