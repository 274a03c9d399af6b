#include "App/Window/LayoutSettings.h"

#include "App/Studio/SettingsWriter.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QJsonValue>

LayoutSettings::LayoutSettings(SettingsWriter &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    connect(&settings.defaults(), &UserDefaults::changed, this, [this](const QString &changed) {
        for (Toggled pane : {Toggled::parameters, Toggled::agent, Toggled::code}) {
            if (changed == key(pane))
                Q_EMIT shownChanged(pane);
        }
    });
}

const QString &LayoutSettings::key(Toggled pane)
{
    switch (pane) {
    case Toggled::parameters:
        break;
    case Toggled::agent:
        return showAgentKey;
    case Toggled::code:
        return showCodeKey;
    }
    return showParametersKey;
}

const QString &LayoutSettings::key(PaneSize::Pane pane)
{
    switch (pane) {
    case PaneSize::Pane::sidebar:
        break;
    case PaneSize::Pane::params:
        return paramsWidthKey;
    case PaneSize::Pane::agent:
        return agentWidthKey;
    case PaneSize::Pane::code:
        return codeHeightKey;
    case PaneSize::Pane::strip:
        return stripHeightKey;
    }
    return sidebarWidthKey;
}

bool LayoutSettings::shown(Toggled pane) const
{
    return m_settings.defaults().boolValue(key(pane)).value_or(pane == Toggled::parameters);
}

void LayoutSettings::setShown(Toggled pane, bool shown)
{
    m_settings.writeBool(key(pane), shown);
}

int LayoutSettings::size(const PaneSize &pane) const
{
    return pane.clamped(m_settings.defaults().doubleValue(key(pane.pane)));
}

void LayoutSettings::setSize(const PaneSize &pane, int pixels)
{
    m_settings.writeJson(key(pane.pane), QJsonValue(double(pixels)));
}
