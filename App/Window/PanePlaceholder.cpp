#include "App/Window/PanePlaceholder.h"

#include "App/Theme/Theme.h"

#include <QPainter>

PanePlaceholder::PanePlaceholder(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
{
    setObjectName(name);
}

void PanePlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(Theme::Colors::bg));
    painter.setPen(QColor(Theme::Colors::textSubtle));
    painter.drawText(rect(), Qt::AlignCenter, m_name);
}
