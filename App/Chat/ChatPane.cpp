/*
 * Creates the chat view when the pane is shown and deletes it when the pane is hidden, passing the
 * view's settings request on. The models are held by reference and handed to each new view.
 */
#include "App/Chat/ChatPane.h"

#include "App/Chat/ChatView.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

ChatPane::ChatPane(
    AgentChatModel &chat, const ScriptModel &script, ProvidersModel &providers, QWidget *parent)
    : QWidget(parent)
    , m_chat(chat)
    , m_script(script)
    , m_providers(providers)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void ChatPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A view kept through a minimise is still there when the window comes back.
    if (m_view)
        return;
    m_view = new ChatView(m_chat, m_script, m_providers, this);
    connect(m_view, &ChatView::settingsRequested, this, &ChatPane::settingsRequested);
    layout()->addWidget(m_view);
    m_view->show();
}

void ChatPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A window minimised keeps its chat; a pane switched off lets it go.
    if (event->spontaneous() || !m_view)
        return;
    // Deleting the view clears the QPointer, so the next showEvent makes a new one.
    delete m_view;
}
