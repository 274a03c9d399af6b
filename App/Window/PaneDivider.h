#pragma once

#include <QSplitterHandle>

// The line between two panes: drawn in the theme's subtle border colour, with the resize
// pointer over its grab area.
class PaneDivider : public QSplitterHandle
{
    Q_OBJECT

public:
    PaneDivider(Qt::Orientation orientation, QSplitter *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
