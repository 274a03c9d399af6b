#pragma once

#include <QObject>

class SystemScheme;
class ThemeSettings;

// Keeps the theme on the user's settings: the appearance (system, light or dark, the desktop's
// preference for system) and the accent. Applied at once when made and again whenever a setting
// or the desktop's scheme changes, so the settings window's choice shows in every window without
// a restart.
class ThemeFollower : public QObject
{
    Q_OBJECT

public:
    // Neither is owned; both must outlive the follower.
    ThemeFollower(ThemeSettings &settings, SystemScheme &scheme, QObject *parent = nullptr);

    void apply();

private:
    ThemeSettings &m_settings;
    SystemScheme &m_scheme;
};
