/*
 * Answers where OpenSCAD is from the stored setting, keeping no copy of it here. Reads and writes
 * go through the settings writer's user defaults, and pathChanged follows from their changed
 * signal.
 */
#include "App/Studio/OpenSCADLocation.h"

#include "App/Studio/SettingsWriter.h"

#include "WexaCore/Builds/OpenSCAD.h"
#include "WexaCore/Support/UserDefaults.h"

OpenSCADLocation::OpenSCADLocation(
    SettingsWriter &settings, std::optional<QString> openscad, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_openscad(std::move(openscad))
{
    connect(&m_settings.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == openscadPathKey)
            Q_EMIT pathChanged();
    });
}

QString OpenSCADLocation::path() const
{
    return m_settings.defaults().stringValue(openscadPathKey).value_or(QString());
}

// Emits nothing itself: the connection made in the constructor announces the change, so a write
// from elsewhere is told the same way.
void OpenSCADLocation::setPath(const QString &path)
{
    m_settings.writeString(openscadPathKey, path);
}

std::optional<QString> OpenSCADLocation::locate() const
{
    return locate(path());
}

std::optional<QString> OpenSCADLocation::locate(const QString &setting) const
{
    if (!setting.isEmpty())
        return OpenSCAD::locate(setting);
    if (m_openscad)
        return OpenSCAD::resolve(*m_openscad);
    return OpenSCAD::locate(std::nullopt);
}

bool OpenSCADLocation::missing() const
{
    return !locate().has_value();
}

QString OpenSCADLocation::notFound() const
{
    const QString custom = path();
    // An empty setting is passed as none, in step with locate, which treats it as the automatic
    // choice.
    return OpenSCAD::notFoundMessage(custom.isEmpty() ? std::nullopt : std::optional(custom));
}
