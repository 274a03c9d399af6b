/*
 * Builds a fixed placeholder: a medium-weight title above a muted explanation that wraps, with
 * nothing to update after construction.
 */
#include "App/Chat/EmptyChat.h"

#include "App/Theme/Theme.h"
#include "App/Theme/ThemedLabel.h"

#include <QVBoxLayout>

EmptyChat::EmptyChat(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(8);
    QFont titleFont = Theme::Fonts::base();
    titleFont.setWeight(QFont::Medium);
    auto *title = new ThemedLabel(Theme::Colors::text, titleFont);
    title->setText(QStringLiteral("Ask for a change"));
    auto *line = new ThemedLabel(Theme::Colors::textMuted, Theme::Fonts::sm());
    line->setText(QStringLiteral("Say what you want and the agent opens, changes, builds and "
                                 "exports on this window. Every step is listed, and you can stop "
                                 "it."));
    line->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(line);
    // The stretch takes all the spare height, so the title and the line stay together at the top
    // instead of spreading apart in a tall pane.
    column->addStretch(1);
}
