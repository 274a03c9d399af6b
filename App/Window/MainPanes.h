#pragma once

class ProvidersModel;
class QWidget;
class Studio;

// The panes of the main window, made in one place so each can be replaced by its real view.
// The widgets are given to the window's layout, which takes them over.
struct MainPanes
{
    QWidget *sidebar = nullptr;
    QWidget *stage = nullptr;
    QWidget *source = nullptr;
    QWidget *strip = nullptr;
    QWidget *inspector = nullptr;
    QWidget *chat = nullptr;

    // The chat talks to the models of `providers`, which must outlive the panes and are given to
    // the window's chat model; without one (a window under test that has no chat) its place
    // holds a placeholder.
    static MainPanes make(Studio &studio, QWidget *parent, ProvidersModel *providers = nullptr);
};
