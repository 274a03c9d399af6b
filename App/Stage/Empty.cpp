#include "App/Stage/Empty.h"

#include "App/Theme/SymbolLabel.h"
#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QFontMetricsF>
#include <QVBoxLayout>

#include <cmath>

Empty::Empty(const QString &icon, const QString &title, QWidget *action, QWidget *parent)
    : QWidget(parent)
    , m_action(action)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch(1);
    m_icon = new SymbolLabel(icon, Theme::Colors::textSubtle, Theme::Fonts::xl4(), this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_title = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::base(), this);
    m_title->setText(title);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    // A wrapped label in an aligned layout item gets its width from its size hint, so the
    // width (up to 360) and the height for it are given here.
    const int width = std::min(
        360, int(std::ceil(QFontMetricsF(Theme::Fonts::base()).horizontalAdvance(title))) + 2);
    m_title->setFixedWidth(width);
    m_title->setMinimumHeight(m_title->heightForWidth(width));
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    if (action)
        column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

const QString &Empty::icon() const
{
    return m_icon->symbol();
}

QString Empty::title() const
{
    return m_title->text();
}
