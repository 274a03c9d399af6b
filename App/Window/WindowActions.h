#pragma once

#include "App/Window/ActionModels.h"
#include "App/Window/LayoutSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>

class QAction;
class QUndoStack;
class QWidget;

// The commands of the main window, one QAction each, shared by the menu bar and the toolbar: the
// menus read them, the toolbar's buttons stand for the same actions, and their shortcuts live
// here and nowhere else. Titles, enabled and checked states and help texts follow the window
// model through its change signals; every trigger calls one window-model operation, or asks the
// window for a view it shows (a chooser, a prompt, a sheet).
//
// A command that both the menus and the toolbar offer disables where either would: the pane
// toggles and the stage tools are off during a batch, and the parameters toggle without a
// script. Main thread only.
class WindowActions : public QObject
{
    Q_OBJECT

public:
    enum class Command {
        // File
        newModel,
        openScript,
        saveScript,
        preferences,
        quit,
        // Edit, carried out by the focused widget
        undo,
        redo,
        cut,
        copy,
        paste,
        selectAll,
        // View
        toggleSidebar,
        parameters,
        chat,
        source,
        move,
        rotate,
        measure,
        paint,
        clearMeasurement,
        previewQuality,
        // Build
        build,
        batch,
        previousBuild,
        nextBuild,
        frame,
        renameBuild,
        copyTimings,
        copyPaint,
        pastePaint,
        erasePaint,
        exportSTL,
        export3MF,
        // Help
        website,
        // The toolbar's two menus of exports and slicers
        exportMenu,
        sendMenu,
    };
    static constexpr int commandCount = int(Command::sendMenu) + 1;

    // The product's web page, which the Help menu opens.
    static inline const QUrl website = QUrl(QStringLiteral("https://tolvan.app/"));

    // The actions are added to `window` so their shortcuts work wherever its focus is; the
    // window also parents the choosers and prompts the commands open.
    // The pane toggles show and flip the layout settings, which must outlive the actions.
    WindowActions(const ActionModels &models, LayoutSettings &layout, QWidget *window);

    QAction *action(Command command) const { return m_actions[size_t(command)]; }
    QList<QAction *> all() const;

    // Titles, states and icons anew from the window model.
    void refresh();

Q_SIGNALS:
    void settingsRequested();
    void batchSheetRequested();
    // The sidebar was shown or hidden by its toggle.
    void sidebarShownChanged(bool shown);
    // "Tolvan Website": the window opens it in the desktop's browser.
    void webPageRequested(const QUrl &url);

private:
    QAction *make(Command command, const QString &title, const QString &shortcut = {});
    void connectCommands();
    void connectEditing();
    void follow();
    void refreshFile();
    void refreshView();
    void refreshBuild();
    void refreshExport();
    void flip(LayoutSettings::Toggled pane);
    void tint(Command command, const QString &symbol, bool accented);

    ActionModels m_models;
    LayoutSettings &m_layout;
    QPointer<QWidget> m_window;
    QUndoStack *m_undo;
    std::array<QAction *, commandCount> m_actions {};
    bool m_sidebarShown = true;
};
