#include "App/Window/ThemeFollower.h"

#include "App/Theme/Accent.h"
#include "App/Theme/AppearanceSetting.h"
#include "App/Theme/Theme.h"
#include "App/Window/SystemScheme.h"

#include "WexaCore/Support/UserDefaults.h"

ThemeFollower::ThemeFollower(UserDefaults &defaults, SystemScheme &scheme, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_scheme(scheme)
{
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString &key) {
        if (key == AppearanceSettings::key || key == accentKey)
            apply();
    });
    connect(&m_scheme, &SystemScheme::changed, this, &ThemeFollower::apply);
    apply();
}

void ThemeFollower::apply()
{
    const AppearanceSetting setting
        = AppearanceSettings::fromRaw(m_defaults.stringValue(AppearanceSettings::key));
    const bool dark = AppearanceSettings::forcesDark(setting).value_or(m_scheme.prefersDark());
    Theme::setAccent(
        Accent::color(m_defaults.stringValue(accentKey).value_or(Accent::defaultHex())));
    // Last: installing the palette repaints every widget with the new tokens.
    Theme::setAppearance(dark ? Theme::Appearance::dark : Theme::Appearance::light);
}
