#pragma once

#include "App/Theme/Accent.h"

#include <QObject>

class SystemScheme;
class UserDefaults;

// Keeps the theme on the user's settings: the appearance ("appearance": system, light or dark,
// the desktop's preference for system) and the accent ("accentHex"). Applied at once when made
// and again whenever a setting or the desktop's scheme changes, so the settings window's choice
// shows in every window without a restart.
class ThemeFollower : public QObject
{
    Q_OBJECT

public:
    static inline const QString accentKey = Accent::key;

    // Neither is owned; both must outlive the follower.
    ThemeFollower(UserDefaults &defaults, SystemScheme &scheme, QObject *parent = nullptr);

    void apply();

private:
    UserDefaults &m_defaults;
    SystemScheme &m_scheme;
};
