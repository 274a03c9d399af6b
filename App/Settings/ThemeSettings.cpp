/*
 * Gives typed access to two keys of the settings store and caches neither: each getter reads the
 * store anew. The setters emit nothing themselves; the store's own change signal is turned into
 * appearanceChanged or accentChanged.
 */
#include "App/Settings/ThemeSettings.h"

#include "App/Studio/SettingsWriter.h"
#include "App/Theme/Accent.h"

#include "WexaCore/Support/UserDefaults.h"

ThemeSettings::ThemeSettings(SettingsWriter &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // Changes of other keys are ignored. With `this` as context, the connection ends with this
    // object.
    connect(&settings.defaults(), &UserDefaults::changed, this, [this](const QString &key) {
        if (key == appearanceKey)
            Q_EMIT appearanceChanged();
        else if (key == accentKey)
            Q_EMIT accentChanged();
    });
}

AppearanceSetting ThemeSettings::appearance() const
{
    return AppearanceSettings::fromRaw(m_settings.defaults().stringValue(appearanceKey));
}

void ThemeSettings::setAppearance(AppearanceSetting appearance)
{
    m_settings.writeString(appearanceKey, AppearanceSettings::raw(appearance));
}

// The default applies only when no string is stored. A stored one is returned unchecked, even if
// it is no colour.
QString ThemeSettings::accent() const
{
    return m_settings.defaults().stringValue(accentKey).value_or(Accent::defaultHex());
}

void ThemeSettings::setAccent(const QString &hex)
{
    m_settings.writeString(accentKey, hex);
}
