/*
 * Turns the appearance and accent settings and the desktop's scheme into calls on the theme; three
 * signals and the constructor all lead to one method that sets both anew.
 */
#include "App/Window/ThemeFollower.h"

#include "App/Settings/ThemeSettings.h"
#include "App/Theme/Accent.h"
#include "App/Theme/AppearanceSetting.h"
#include "App/Theme/Theme.h"
#include "App/Window/SystemScheme.h"

ThemeFollower::ThemeFollower(ThemeSettings &settings, SystemScheme &scheme, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_scheme(scheme)
{
    connect(&m_settings, &ThemeSettings::appearanceChanged, this, &ThemeFollower::apply);
    connect(&m_settings, &ThemeSettings::accentChanged, this, &ThemeFollower::apply);
    connect(&m_scheme, &SystemScheme::changed, this, &ThemeFollower::apply);
    apply();
}

void ThemeFollower::apply()
{
    const AppearanceSetting setting = m_settings.appearance();
    // Only a setting that forces neither light nor dark leaves the optional empty and lets the
    // desktop decide.
    const bool dark = AppearanceSettings::forcesDark(setting).value_or(m_scheme.prefersDark());
    Theme::setAccent(Accent::color(m_settings.accent()));
    // Last: installing the palette repaints every widget with the new tokens.
    Theme::setAppearance(dark ? Theme::Appearance::dark : Theme::Appearance::light);
}
