#pragma once

#include "App/Window/MainPanes.h"
#include "App/Window/PaneSize.h"

#include <QSize>
#include <QWidget>

class LayoutSettings;
class PaneSplitter;
class ScriptModel;

// The panes of the main window: the library sidebar, then the stage column (the stage over the
// script source and the history strip), the parameter inspector and the agent chat, each optional
// pane with its divider on the side facing the stage. The panes keep their stored sizes and the
// stage takes the rest; when the window is too small for that the panes give way down to their
// minimums, and the stage never goes below its own. Dragging a divider stores the pane's size.
//
// Which panes show follows the layout settings (the source shows only while a script is open,
// the strip whenever one is).
class MainLayout : public QWidget
{
    Q_OBJECT

public:
    // The smallest stage: room for its empty state and tool bars.
    static constexpr QSize stageMinimum {200, 160};

    // Neither model is owned; both must outlive the layout.
    MainLayout(const ScriptModel &script, LayoutSettings &settings, MainPanes panes,
        QWidget *parent = nullptr);

    // The room the stage is given in a window opened at its comfortable size.
    static constexpr QSize stageComfort {640, 440};

    const MainPanes &panes() const { return m_panes; }
    // The size at which every pane shown has its stored size beside a stage of stageComfort.
    QSize comfortableSize() const;
    // Shows or hides the library sidebar; the rest of the row takes its room.
    void showSidebar(bool shown);

private:
    void updatePanes();
    void fitRow();
    void fitColumn();
    void fitSidebar();

    const ScriptModel &m_script;
    LayoutSettings &m_settings;
    MainPanes m_panes;
    PaneSplitter *m_outer;
    PaneSplitter *m_row;
    PaneSplitter *m_column;
};
