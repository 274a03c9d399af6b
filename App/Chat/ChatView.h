#pragma once

#include <QString>
#include <QWidget>

class AgentChatModel;
class ChatHeader;
class ChatTranscript;
class Composer;
class ModelCaption;
class ProvidersModel;
class ScriptModel;

// The agent chat pane: the header with the open script's name, the transcript of its thread,
// the message box and the model caption. It shows the window's chat model and acts only
// through it; its own state is the transcript's view state and the focus of the message box,
// and it lives as long as the pane is shown. The thread shown is the open script's ("" while
// none is open): when another script opens, the files waiting to go with the message are
// dropped and that script's chat is read, under that script's own message box.
class ChatView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString clearQuestion = QStringLiteral("Clear this conversation?");
    static inline const QString clearDetail = QStringLiteral(
        "The transcript is deleted from this project. The model and its builds are not touched.");

    // `script`: the open script, whose thread shows; `providers`: the models the caption offers,
    // the chat's own. All must outlive the view.
    ChatView(AgentChatModel &chat, const ScriptModel &script, ProvidersModel &providers,
        QWidget *parent = nullptr);

    // The key of the thread shown: the open script's path, or "".
    const QString &threadKey() const { return m_key; }

    ChatHeader *header() const { return m_header; }
    ChatTranscript *transcript() const { return m_transcript; }
    Composer *composer() const { return m_composer; }
    ModelCaption *caption() const { return m_caption; }

Q_SIGNALS:
    // "Provider settings…" of the model menu.
    void settingsRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followScript();
    void followThread();
    void followComposer();
    void askToClear();
    void pickFiles();
    void send();

    AgentChatModel &m_chat;
    const ScriptModel &m_script;
    ProvidersModel &m_providers;
    QString m_key;
    bool m_listsAsked = false;
    ChatHeader *m_header;
    ChatTranscript *m_transcript;
    QWidget *m_box;
    Composer *m_composer;
    ModelCaption *m_caption;
};
