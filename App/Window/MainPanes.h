#pragma once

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

    static MainPanes make(Studio &studio, QWidget *parent);
};
