#pragma once

#include "App/Theme/AppearanceSetting.h"

#include <QObject>
#include <QString>

class SettingsWriter;

// The theme's settings: the appearance ("appearance": system, light or dark) and the accent
// ("accentHex", "#RRGGBB"). Their one home: the settings window and the theme read and write
// them here only, and are told of every change, whoever made it, by appearanceChanged and
// accentChanged.
class ThemeSettings : public QObject
{
    Q_OBJECT

public:
    // The writer is not owned and must outlive these settings.
    explicit ThemeSettings(SettingsWriter &settings, QObject *parent = nullptr);

    // Anything but the three raw values reads as `system`.
    AppearanceSetting appearance() const;
    void setAppearance(AppearanceSetting appearance);
    // The accent as stored, which Accent::color() reads; Accent::defaultHex() when none is.
    QString accent() const;
    void setAccent(const QString &hex);

Q_SIGNALS:
    void appearanceChanged();
    void accentChanged();

private:
    static inline const QString appearanceKey = QStringLiteral("appearance");
    static inline const QString accentKey = QStringLiteral("accentHex");

    SettingsWriter &m_settings;
};
