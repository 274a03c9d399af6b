#pragma once

#include "WexaCore/Agent/AgentLoop.h"
#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Agent/AgentUpdate.h"
#include "WexaCore/Agent/ToolCaller.h"
#include "WexaCore/Agent/ToolResult.h"
#include "WexaCore/Providers/ChatTurn.h"
#include "WexaCore/Providers/Provider.h"
#include "WexaCore/Providers/ProviderClient.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AgentHost;
class ChatThreads;

// One turn of the agent chat from the moment it was sent to its end: its place in the turn slot,
// the thread it writes into, the chosen model and its client, the system prompt, the pictures of
// the new message, and the loop. It folds the older messages when the chat is over the model's
// budget, runs the loop with one retry after an overflow, runs the tools on the host, and writes
// the agent's progress into its thread while it is its slot's current turn. Its cancel flag is
// the one its tools ask the user with, so a stopped turn withdraws its questions and ends its
// commands.
//
// Main thread only. Held by the task that runs it; the host must outlive it, and once the
// threads are gone (the window closed) it writes nothing more and its tools are refused.
class AgentTurn
{
public:
    // What the turn shows while it runs (the chat model's phases: connecting, folding, writing,
    // running a tool), told only while the threads live.
    using ShowPhase = std::function<void(const QString &phase)>;

    struct Model
    {
        Provider provider;
        QString model;
        ProviderClient client;
    };

    // `images`: the pictures of the new message, sent with the chat.
    AgentTurn(ChatThreads &threads, AgentHost &host, TaskSlot::Ticket ticket, QString key,
        Model model, QString system, QList<ChatTurn> images, ShowPhase showPhase);
    AgentTurn(const AgentTurn &) = delete;
    AgentTurn &operator=(const AgentTurn &) = delete;

    const TaskSlot::Ticket &ticket() const { return m_ticket; }
    // The thread the turn writes into; it follows its script to a new path.
    const QString &key() const { return m_key; }
    void setKey(const QString &key) { m_key = key; }
    // The turn is its slot's current one: neither stopped nor replaced.
    bool current() const;

    // Sends the thread as it is and runs the loop to its end; an overflow before anything was
    // written is asked once more over the folded chat. Throws the failure that ended it; ends
    // quietly when it answered, was stopped or the window closed.
    QCoro::Task<> run();
    // Explains the failure that ended the turn at the end of its thread.
    void explain(const std::exception_ptr &failure);

private:
    QCoro::Task<> attempt(QList<AgentMessage> messages, bool force);
    QCoro::Task<QList<AgentMessage>> compacted(QList<AgentMessage> messages, bool force);
    QCoro::Task<QString> summarise(QList<ChatTurn> request);
    QCoro::Task<ToolResult> runTool(QString name, QString arguments);
    void apply(const AgentUpdate &update);
    // Where the open message stands in the thread, or -1 when none is open.
    qsizetype openAt() const;
    void open(AgentMessage message);
    void phase(const QString &phase) const;

    QPointer<ChatThreads> m_threads;
    AgentHost &m_host;
    TaskSlot::Ticket m_ticket;
    QString m_key;
    Model m_model;
    QString m_system;
    QList<ChatTurn> m_images;
    ShowPhase m_showPhase;
    ToolCaller m_caller;
    std::unique_ptr<AgentLoop> m_loop;
    // The message that streamed text and calls go into, until a result or a note closes it.
    std::optional<QUuid> m_openMessage;
    // Where the open message stands in the thread, checked against its id before use.
    qsizetype m_openIndex = -1;
    bool m_wrote = false;
};
