#pragma once

#include "App/Window/PaneSize.h"

#include <QObject>
#include <QString>

class SettingsWriter;

// The main window's layout settings: whether the optional panes show ("showParameters",
// "showAgent", "showCode") and the stored size of each resizable pane ("sidebarWidth",
// "paramsWidth", "agentWidth", "codeHeight", "stripHeight", kept as numbers). Their one home:
// the layout, the commands and the window's joins read and write them here only, and are told
// of every change of a pane's showing, whoever made it, by shownChanged.
class LayoutSettings : public QObject
{
    Q_OBJECT

public:
    // The panes the user shows or hides.
    enum class Toggled { parameters, agent, code };

    // The writer is not owned and must outlive these settings.
    explicit LayoutSettings(SettingsWriter &settings, QObject *parent = nullptr);

    // The parameters show unless hidden; the agent and the source are hidden unless shown.
    bool shown(Toggled pane) const;
    void setShown(Toggled pane, bool shown);
    // The pane's stored size brought into its range; its fallback when none is stored.
    int size(const PaneSize &pane) const;
    void setSize(const PaneSize &pane, int pixels);

Q_SIGNALS:
    void shownChanged(LayoutSettings::Toggled pane);

private:
    static inline const QString showParametersKey = QStringLiteral("showParameters");
    static inline const QString showAgentKey = QStringLiteral("showAgent");
    static inline const QString showCodeKey = QStringLiteral("showCode");
    static inline const QString sidebarWidthKey = QStringLiteral("sidebarWidth");
    static inline const QString paramsWidthKey = QStringLiteral("paramsWidth");
    static inline const QString agentWidthKey = QStringLiteral("agentWidth");
    static inline const QString codeHeightKey = QStringLiteral("codeHeight");
    static inline const QString stripHeightKey = QStringLiteral("stripHeight");

    static const QString &key(Toggled pane);
    static const QString &key(PaneSize::Pane pane);

    SettingsWriter &m_settings;
};
