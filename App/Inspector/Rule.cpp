#include "App/Inspector/Rule.h"

#include "App/Theme/Theme.h"

#include <QPainter>

Rule::Rule(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Rule::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::Colors::borderSubtle.resolved());
}
