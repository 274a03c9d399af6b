#pragma once

#include "App/Settings/SettingsModels.h"
#include "App/Settings/SettingsSection.h"

#include <QUrl>
#include <QWidget>

class QListWidget;
class QStackedWidget;

// The settings window, the application's second window beside the main one: a sidebar of the
// panes on the left and the chosen pane on the right. Not modal. Every pane writes through to the
// window model and the settings store at once; there is no Apply. It starts on General and keeps
// the chosen pane while it stays open. The library pane's imports are asked for through its
// signals, which the application answers with its choosers.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize fixedSize {800, 560};
    static constexpr int sidebarWidth = 168;

    // None of the models is owned; all must outlive the window.
    explicit SettingsWindow(const SettingsModels &models, QWidget *parent = nullptr);

    SettingsSection section() const { return m_section; }
    void select(SettingsSection section);
    // The pane of a section as placed in the window.
    QWidget *pane(SettingsSection section) const;
    QListWidget *sidebar() const { return m_sidebar; }

Q_SIGNALS:
    void importScriptsAsked();
    void importFolderAsked();
    // A pane's link to a web page ("Download OpenSCAD…"): the application opens it.
    void webPageRequested(const QUrl &url);

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *makePane(SettingsSection section);
    // The sidebar on the hover surface of the appearance, so it stands apart from the pane.
    void tintSidebar();

    SettingsModels m_models;
    QListWidget *m_sidebar;
    QStackedWidget *m_panes;
    SettingsSection m_section = SettingsSection::general;
};
