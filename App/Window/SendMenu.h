#pragma once

#include <QMenu>

class Studio;

// The toolbar's Send menu: one item per slicer in the user's order, each handing a copy of the
// build on the stage to that slicer. Without a slicer it holds one item that cannot be chosen.
class SendMenu : public QMenu
{
    Q_OBJECT

public:
    explicit SendMenu(Studio &studio, QWidget *parent = nullptr);

private:
    void refresh();

    Studio &m_studio;
};
