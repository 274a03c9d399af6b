/*
 * Lays out the chat's title and a button that asks to clear it, with a line painted along the
 * bottom. The button only emits clearRequested; setTitle and setClear bring in new state from
 * outside, and the constructor calls both so the header starts as "Chat" with the button hidden.
 */
#include "App/Chat/ChatHeader.h"

#include "App/Chat/BubbleAction.h"
#include "App/Theme/ElidedLabel.h"
#include "App/Theme/Theme.h"

#include "WexaCore/Library/ExportNamer.h"

#include <QHBoxLayout>
#include <QPainter>

ChatHeader::ChatHeader(QWidget *parent)
    : QWidget(parent)
    , m_title(new ElidedLabel(Qt::ElideMiddle, this))
    , m_clear(new BubbleAction(QStringLiteral("trash"), clearHelp, this))
{
    auto *row = new QHBoxLayout(this);
    // The line along the bottom edge lies inside the padding.
    row->setContentsMargins(12, 8, 12, 9);
    row->setSpacing(8);
    QFont font = Theme::Fonts::sm();
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    m_title->setColour(Theme::Colors::text);
    m_title->setObjectName(QStringLiteral("chatTitle"));
    m_clear->setObjectName(QStringLiteral("clearChat"));
    // The row keeps its height whether or not the button shows.
    QSizePolicy policy = m_clear->sizePolicy();
    // A hidden widget otherwise gives up its place in the layout, and the title would widen
    // whenever the button went.
    policy.setRetainSizeWhenHidden(true);
    m_clear->setSizePolicy(policy);
    connect(m_clear, &BubbleAction::clicked, this, &ChatHeader::clearRequested);
    row->addWidget(m_title, 1);
    row->addWidget(m_clear);
    setTitle(std::nullopt);
    setClear(false, false);
}

void ChatHeader::setTitle(const std::optional<QString> &script)
{
    m_title->setText(script ? ExportNamer::displayName(*script) : QStringLiteral("Chat"));
}

void ChatHeader::setClear(bool canClear, bool streaming)
{
    m_clear->setVisible(canClear);
    m_clear->setEnabled(!streaming);
    m_clear->setFace(QStringLiteral("trash"), streaming ? waitHelp : clearHelp);
    // Must follow setFace, which sets the accessible name to its help text: while an answer
    // streams, that would be the waiting hint instead of what the button does.
    m_clear->setAccessibleName(clearHelp);
}

void ChatHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::Colors::borderSubtle.resolved());
}
