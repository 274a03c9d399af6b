#include "App/Window/PaneSplitter.h"

#include "App/Window/PaneDivider.h"

PaneSplitter::PaneSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setChildrenCollapsible(false);
    // One pixel is drawn; Qt widens the grab area of a handle this thin on its own.
    setHandleWidth(1);
}

QSplitterHandle *PaneSplitter::createHandle()
{
    return new PaneDivider(orientation(), this);
}

void PaneSplitter::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    Q_EMIT resized();
}
