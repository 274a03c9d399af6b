#pragma once

#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Providers/ChatChoice.h"
#include "WexaCore/Providers/ProvidersModel.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

class AgentChatModel;
class QMenu;
class ThemedLabel;
class QToolButton;

// The line under the chat's message box: the model the agent talks to, with a menu of every
// model that can call tools grouped by provider, or the one line that says why none can be
// offered; and a gauge of how much of the chosen model's window the next message is estimated
// to fill. The choice is the providers model's, not the thread's: changing it leaves the thread
// alone. Keeps no state beyond what it shows; follows the providers model and the thread shown.
class ModelCaption : public QWidget
{
    Q_OBJECT

public:
    static inline const QString statusHelp = QStringLiteral(
        "Only models that can call tools appear here. Add a key in Settings, Providers.");
    static inline const QString menuHelp
        = QStringLiteral("Model for this conversation. The thread stays when you change it.");
    static inline const QString gaugeHelp
        = QStringLiteral("Estimated tokens the next message sends, of this model's window. Old "
                         "tool results are clipped and long chats fold automatically.");
    static inline const QString noChoice = QStringLiteral("Press here to select the model");
    static inline const QString settingsItem = QStringLiteral("Provider settings…");
    // How often the gauge follows text that streams in.
    static constexpr int streamFollowMs = 250;

    ModelCaption(ProvidersModel &providers, AgentChatModel &chat, QWidget *parent = nullptr);

    // The thread the gauge measures: the key of the script shown.
    void setThreadKey(const QString &key);

    // "gpt-5 · OpenAI".
    static QString choiceLabel(const ProvidersModel::Choice &choice);
    // The tokens the next message of the thread is estimated to send: the base prompt with
    // nothing open, the tools and the whole thread.
    static qint64 estimate(const QList<AgentMessage> &thread);

    // What is shown, for the tests and the screen reader alike.
    ThemedLabel *statusLine() const { return m_status; }
    QToolButton *menuButton() const { return m_button; }
    QMenu *menu() const { return m_menu; }
    ThemedLabel *gauge() const { return m_gauge; }
    // The menu button's whole label before it is cut to the room there is.
    const QString &menuLabel() const { return m_label; }

Q_SIGNALS:
    // "Provider settings…" was chosen.
    void settingsRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    void fillMenu(const QList<ChatChoice> &groups, const std::optional<ProvidersModel::Choice> &at);
    void measure();
    void fit();
    void colour();

    ProvidersModel &m_providers;
    AgentChatModel &m_chat;
    QString m_key;
    ThemedLabel *m_status;
    QToolButton *m_button;
    QMenu *m_menu;
    ThemedLabel *m_gauge;
    QString m_label;
    // Coalesces streamed pieces, so a long answer measures the thread a few times a second.
    QTimer m_streamed;
};
