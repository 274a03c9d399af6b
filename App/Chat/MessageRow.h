#pragma once

#include "WexaCore/Agent/AgentAttachment.h"
#include "WexaCore/Agent/AgentMessage.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class BubbleAction;
class MessageText;
class QVBoxLayout;
class ToolRow;

// One message of the transcript: its bubble (a user's text and attachments on a rounded
// background; an assistant's note, text and tool calls across the whole width) and, under it,
// the row of its actions. It keeps no copy of the message's text, only how much of it shows, so
// text streaming into the chat model's message is never copied for the row's sake.
class MessageRow : public QWidget
{
    Q_OBJECT

public:
    // What the transcript decides for the row beside the message itself.
    struct Look
    {
        // The turn runs and the calls show in its step list instead.
        bool hidesCalls = false;
        bool streaming = false;
        // The copy button shows that this message was copied.
        bool copied = false;
        // The ids of the calls the user opened.
        QSet<QString> expanded;
    };

    static inline const QString replayHelp = QStringLiteral("Ask this again");
    static inline const QString copyHelp = QStringLiteral("Copy the text");
    static inline const QString copiedHelp = QStringLiteral("Copied");

    explicit MessageRow(const AgentMessage &message, QWidget *parent = nullptr);

    const QUuid &id() const { return m_id; }
    AgentMessage::Role role() const { return m_role; }

    // Shows the message as it is now; rows of calls whose ids stay are kept.
    void follow(const AgentMessage &message, const Look &look);
    // Appends streamed text in place.
    void append(const QString &piece);

    // The parts shown, for the tests and the transcript.
    MessageText *text() const { return m_text; }
    QList<ToolRow *> toolRows() const { return m_calls; }
    // None for a message without an action row.
    QWidget *actions() const { return m_actions; }
    BubbleAction *replayButton() const { return m_replay; }
    BubbleAction *copyButton() const { return m_copy; }
    QWidget *note() const { return m_note; }

Q_SIGNALS:
    void replayRequested(const QUuid &id);
    void copyRequested(const QUuid &id);
    void callToggled(const QString &id);

private:
    void makeUserBubble(const AgentMessage &message, QVBoxLayout *column);
    void makeAssistantBubble(QVBoxLayout *column);
    void followNote(const AgentMessage &message);
    void followText(const QString &text);
    void followCalls(const AgentMessage &message, const Look &look);
    void followActions(const Look &look);

    QUuid m_id;
    AgentMessage::Role m_role;
    MessageText *m_text = nullptr;
    QVBoxLayout *m_bubble = nullptr;
    QWidget *m_note = nullptr;
    std::optional<QString> m_noteText;
    bool m_noteIsError = false;
    QList<ToolRow *> m_calls;
    QWidget *m_actions = nullptr;
    BubbleAction *m_replay = nullptr;
    BubbleAction *m_copy = nullptr;
};
