/*
 * Centres a symbol, a title and an optional action between two equal stretches. The colours are
 * applied at construction and again whenever the application's palette changes.
 */
#include "App/Sidebar/EmptyState.h"

#include "App/Theme/SymbolPixmap.h"
#include "App/Theme/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(
    const QString &symbol, const QString &title, QWidget *action, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    m_title = new QLabel(this);
    // Set before the text, so a title that looks like markup is shown literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Theme::Fonts::base());
    column->addWidget(m_title);
    // The layout makes the action a child of this widget; null leaves it out.
    if (action)
        column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    applyColours();
}

// The icon's colour is baked into its pixmap, so a new theme needs a new pixmap, while the title
// only needs its palette updated.
void EmptyState::applyColours()
{
    m_icon->setPixmap(
        SymbolPixmap::tinted(m_symbol, 32, Theme::Colors::textSubtle, devicePixelRatioF()));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, Theme::Colors::textMuted);
    m_title->setPalette(palette);
}

void EmptyState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyColours();
}
