#pragma once

#include "App/Studio/ChatThreads.h"

#include "WexaCore/Agent/AgentAttachment.h"
#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Support/TaskSlot.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AgentHost;
class AgentTurn;
class ProvidersModel;

// The window's side of the agent chat: one thread of messages per script, keyed by the script's
// path ("" while no script is open), the text of the message box for each of them, what is
// attached to the next message, and the one turn that runs for the whole window.
//
// A turn writes into the thread of the script that was open when it was sent, whatever the
// window shows meanwhile; the thread is saved into the project after every fold and at the end
// of every turn, and nothing else writes a chat file. The turn (AgentTurn) applies the agent's
// progress in the order the loop reports it. stop() ends the visible turn at once: the turn's
// cancel flag is set, which ends its stream, its tool's process and its pending approvals; the task
// unwinds by itself and only saves its own thread.
//
// Main thread only. The threads and their signals are those of ChatThreads: streamed text is
// appended in place and announced piece by piece (textAppended), so views read thread() when told.
class AgentChatModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(std::optional<QString> error READ error NOTIFY errorChanged)
    Q_PROPERTY(std::optional<QString> phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(std::optional<QDateTime> startedAt READ startedAt NOTIFY startedAtChanged)
    Q_PROPERTY(QList<AgentAttachment> pending READ pending NOTIFY pendingChanged)

public:
    // The most rounds of tool calls in one turn.
    static constexpr int maxRounds = 25;

    static inline const QString noScriptToAttach
        = QStringLiteral("Open a project to attach a file: what you attach is kept inside it.");
    static inline const QString pickModel
        = QStringLiteral("Pick a model first: press the line under the message box.");
    static inline const QString attachmentsOnly = QStringLiteral("Look at what I attached.");
    static inline const QString noProviders
        = QStringLiteral("Cannot send the message: this window has no models to talk to.");
    static inline const QString windowClosed = QStringLiteral("The window closed.");
    static inline const QString summaryDropped
        = QStringLiteral("The earlier part of this chat was dropped: the model could not "
                         "summarise it. Restate anything it still needs.");
    static inline const QString connecting = QStringLiteral("Connecting…");
    static inline const QString folding = QStringLiteral("Folding earlier messages…");
    static inline const QString writing = QStringLiteral("Writing…");
    static inline const QString thinking = QStringLiteral("Thinking…");

    // The turns' tools act on `host`, which must outlive the model.
    explicit AgentChatModel(AgentHost &host, QObject *parent = nullptr);
    ~AgentChatModel() override;

    // The models the chat talks to, given once, when the application has made them; they must
    // outlive the model. A chat given none refuses every send.
    void setProviders(ProvidersModel &providers);

    // --- Threads (see ChatThreads)
    const QHash<QString, QList<AgentMessage>> &threads() const { return m_threads.all(); }
    bool hasThread(const QString &path) const { return m_threads.has(path); }
    const QList<AgentMessage> &thread(const QString &path) const { return m_threads.thread(path); }
    void loadSession(const QString &path) { m_threads.load(path); }
    // Empties the thread and deletes its chat file; refused while a turn runs.
    void clear(const QString &path);
    // The script got a new path: its thread and its chat file follow, and so does a turn running
    // on it, which writes on and saves there. When the new path already has a conversation, the
    // two are kept as one, the older conversation first.
    void moveThread(const QString &from, const QString &to);

    // --- Message box and attachments
    // The message box of the host's open script: a text typed for one script waits with it while
    // another is open. Views follow the open script to show another script's draft.
    QString draft() const;
    void setDraft(const QString &draft);
    const QList<AgentAttachment> &pending() const { return m_pending; }
    // Copies each file into the script's project and lists it for the next message; a file
    // that cannot be attached leaves its refusal in error() and the others still go.
    void attach(const QStringList &files, const std::optional<QString> &script);
    // Takes the attachment off the list and deletes its copy, unless a sent message uses it.
    void detach(const AgentAttachment &attachment);
    void clearPending();

    // --- The running turn
    bool streaming() const { return m_streaming; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &phase() const { return m_phase; }
    const std::optional<QDateTime> &startedAt() const { return m_startedAt; }
    // The thread of the running turn, and after it of the last one.
    const QString &runKey() const { return m_runKey; }

    // Sends the message box and the pending attachments as a new message and starts the turn on
    // the host's open script, with the providers' chosen model. Refused at once, with the reason
    // in error() and the message box and attachments kept, when no model is chosen or its client
    // cannot be made; does nothing while a turn runs or when there is nothing to send.
    void send();
    // Sends an earlier user message again, replacing what the message box and the attachments
    // held; does nothing for an assistant message or while a turn runs.
    void replay(const AgentMessage &message);
    void stop();
    // The slot of the window's turn: a stopped turn goes on unwinding after stop(), and its
    // ended() comes once it has saved its thread and let go.
    const TaskSlot &turns() const { return m_turnSlot; }

Q_SIGNALS:
    // The messages of a thread changed other than by streamed text: one added, a call's result
    // stored, the thread replaced, emptied or moved.
    void threadChanged(const QString &path);
    // A piece of streamed text was appended to the message at `index` of the thread.
    void textAppended(const QString &path, qsizetype index, const QString &piece);
    void draftChanged();
    void streamingChanged();
    void errorChanged();
    void phaseChanged();
    void startedAtChanged();
    void pendingChanged();

private:
    void setStreaming(bool streaming);
    void setError(const std::optional<QString> &error);
    void setPhase(const std::optional<QString> &phase);
    void setStartedAt(const std::optional<QDateTime> &at);
    void setPending(QList<AgentAttachment> pending);

    QCoro::Task<> runTurn(std::shared_ptr<AgentTurn> turn);
    // A stopped turn unwinds after stop() has already ended it; its end then saves its own
    // thread and leaves the state of whatever turn runs now alone.
    void finish(const AgentTurn &turn);

    // Declared first, so it goes last: a turn cancelled as the model goes still finds its thread.
    ChatThreads m_threads;
    AgentHost &m_host;
    ProvidersModel *m_providers = nullptr;
    // By thread key; a script without a draft has none.
    QHash<QString, QString> m_drafts;
    bool m_streaming = false;
    std::optional<QString> m_error;
    std::optional<QString> m_phase;
    std::optional<QDateTime> m_startedAt;
    TaskSlot m_turnSlot;
    QString m_runKey;
    // The turn last sent, so a thread that moves takes it along.
    std::weak_ptr<AgentTurn> m_turn;
    QList<AgentAttachment> m_pending;
    // The script whose project holds the pending copies.
    QString m_pendingScript;
};
