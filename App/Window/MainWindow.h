#pragma once

#include <QMainWindow>

#include <optional>

class LayoutSettings;
class MainLayout;
class QToolBar;
class Studio;
class WindowActions;
struct MainPanes;

// The main window: its panes (MainLayout), the menus and the toolbar over one set of commands
// (WindowActions), the title of the open script, and the files dropped on it. It shows the
// window model and passes gestures to it; it keeps no state of its own beyond whether the
// sidebar shows. The library is read again each time the application becomes active.
//
// Its views' requests are joined to what answers them in WindowJoins; the settings window, which
// lives elsewhere, is asked for through its one signal, whoever in the window asks.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The smallest window the layout is designed for; the window grows its minimum when the
    // panes shown need more.
    static constexpr QSize designMinimum {980, 620};

    MainWindow(Studio &studio, MainPanes panes, QWidget *parent = nullptr);

    // "Tolvan" without a script; with one, its display name and its file name.
    static QString title(const std::optional<QString> &script);

    // Which panes show and their sizes, kept in the settings.
    LayoutSettings &layoutSettings() const { return *m_layoutSettings; }
    MainLayout &layoutOfPanes() const { return *m_layout; }
    QToolBar &toolbar() const { return *m_toolbar; }
    WindowActions &actions() const { return *m_actions; }

Q_SIGNALS:
    void settingsRequested();

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The size the window opens at: room for every pane shown at its stored size and a stage of
    // comfortable size, within the screen's available area.
    QSize firstSize() const;
    void updateTitle();
    void updateMinimum();

    Studio &m_studio;
    QToolBar *m_toolbar;
    LayoutSettings *m_layoutSettings;
    MainLayout *m_layout;
    WindowActions *m_actions;
};
