#include "App/Window/PaneDivider.h"

#include "App/Theme/Theme.h"

#include <QPainter>

PaneDivider::PaneDivider(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
    setCursor(orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void PaneDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(contentsRect(), QColor(Theme::Colors::borderSubtle));
}
