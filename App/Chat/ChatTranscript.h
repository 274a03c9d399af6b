#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <optional>

class AgentChatModel;
class EmptyChat;
class MessageRow;
class QPropertyAnimation;
class QVBoxLayout;
class SelectableText;
class Working;
struct AgentMessage;

// The chat pane's transcript of the thread shown: the empty chat's invitation, one row per
// message, the live step list while a turn runs and the chat's error line, scrolled to the end
// whenever any of it changes.
//
// Rows are kept by message id and follow the thread in place; streamed text goes straight into
// its message's row. The view state lives here and nowhere else: which calls are open, whether
// the step list is open, and which message was copied last.
class ChatTranscript : public QScrollArea
{
    Q_OBJECT

public:
    // How long the copy button shows that it copied.
    static constexpr int copiedMs = 1200;
    static constexpr int scrollMs = 150;

    explicit ChatTranscript(AgentChatModel &chat, QWidget *parent = nullptr);

    // The key of the thread shown; its rows are made anew.
    void setThreadKey(const QString &key);
    const QString &threadKey() const { return m_key; }

    // Puts the message's text on the clipboard and shows on its button that it did.
    void copy(const QUuid &id);

    const QSet<QString> &expanded() const { return m_expanded; }
    const std::optional<QUuid> &copied() const { return m_copied; }

    // What is shown, in order.
    const QList<MessageRow *> &rows() const { return m_rows; }
    EmptyChat *emptyChat() const { return m_empty; }
    Working *working() const { return m_working; }
    SelectableText *errorLine() const { return m_error; }
    // Whether the scroll to the end is on its way.
    bool scrolling() const;

Q_SIGNALS:
    // "Ask this again" on a user message.
    void replayRequested(const AgentMessage &message);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void followThread();
    void followStreaming();
    void followWorking();
    void followError();
    void append(qsizetype index, const QString &piece);
    void toggleCall(const QString &id);
    void toggleWorking();
    void replay(const QUuid &id);
    void scrollSoon();
    void scrollToEnd(bool animated);

    AgentChatModel &m_chat;
    QString m_key;
    QSet<QString> m_expanded;
    bool m_workingOpen = false;
    std::optional<QUuid> m_copied;
    QWidget *m_content;
    QVBoxLayout *m_column;
    EmptyChat *m_empty;
    QList<MessageRow *> m_rows;
    QHash<QUuid, MessageRow *> m_byId;
    QWidget *m_workingSlot;
    Working *m_working = nullptr;
    SelectableText *m_error;
    QPropertyAnimation *m_scroll;
    // The end stays in view while the rows settle, until the user scrolls away from it.
    bool m_follow = false;
    // Between coming into view and the first scroll to the end.
    bool m_settling = false;
    // Gathers the changes of one pass of the event loop into one scroll, after the layout.
    QTimer m_scrollSoon;
};
