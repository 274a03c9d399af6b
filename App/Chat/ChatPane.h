#pragma once

#include "App/Chat/ChatView.h"

#include <QPointer>
#include <QWidget>

class ProvidersModel;
class Studio;

// The place of the chat in the main window. The chat is made anew each time the pane is shown
// again, so what the view holds (the calls opened, the step list, the copy feedback) starts
// afresh, while the conversation stays in the chat model.
class ChatPane : public QWidget
{
    Q_OBJECT

public:
    // Both must outlive the pane.
    ChatPane(Studio &studio, ProvidersModel &providers, QWidget *parent = nullptr);

    // The chat while the pane is shown; none while it is hidden.
    ChatView *view() const { return m_view; }

Q_SIGNALS:
    void settingsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Studio &m_studio;
    ProvidersModel &m_providers;
    QPointer<ChatView> m_view;
};
