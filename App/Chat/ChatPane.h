#pragma once

#include "App/Chat/ChatView.h"

#include <QPointer>
#include <QWidget>

class AgentChatModel;
class ProvidersModel;
class ScriptModel;

// The place of the chat in the main window. The chat is made anew each time the pane is shown
// again, so what the view holds (the calls opened, the step list, the copy feedback) starts
// afresh, while the conversation stays in the chat model.
class ChatPane : public QWidget
{
    Q_OBJECT

public:
    // What the chat view is given (see ChatView); all must outlive the pane.
    ChatPane(AgentChatModel &chat, const ScriptModel &script, ProvidersModel &providers,
        QWidget *parent = nullptr);

    // The chat while the pane is shown; none while it is hidden.
    ChatView *view() const { return m_view; }

Q_SIGNALS:
    void settingsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AgentChatModel &m_chat;
    const ScriptModel &m_script;
    ProvidersModel &m_providers;
    QPointer<ChatView> m_view;
};
