#pragma once

#include "WexaCore/Providers/ChatTurn.h"
#include "WexaCore/Providers/ToolSpec.h"
#include "WexaCore/Support/CancelFlag.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class ReplyStream;
struct AgentMessage;
struct AgentUpdate;
struct ToolResult;

// One agent turn: the conversation goes to the model, the streamed reply is reported piece by
// piece, every tool call the model makes is run and answered, and the model is asked again
// until it answers in words, within a number of rounds; at that limit it is asked, without
// tools, for a closing summary. The loop knows neither the provider nor the window: it reaches
// the model through `send`, the tools through `execute`, and reports each step to `onUpdate`.
//
// A plain value, made for one turn; run() copies what it needs, so the loop may go before the
// run ends. Used on the main thread, where the streams it reads live.
class AgentLoop
{
public:
    // Starts one model request with the conversation and the tools offered (none for the
    // closing summary). May throw, before any traffic, when the request cannot be made. The
    // loop owns the stream, reads it to its end and cancels it when the turn is stopped.
    using Send = std::function<std::unique_ptr<ReplyStream>(QList<ChatTurn>, QList<ToolSpec>)>;
    // Runs one tool by name with its argument text (JSON, as the model wrote it). A failed tool
    // is a result with ok false; it does not throw. It should stop its own work when the turn's
    // cancel flag is set (the caller hands the flag to the tool too): the loop stops waiting for
    // it at once, and its late answer is dropped.
    using Execute = std::function<QCoro::Task<ToolResult>(QString, QString)>;
    // Applies one update; awaited before the loop goes on, so updates arrive one at a time and
    // in order. The function lives until run() ends, so a coroutine lambda may use its captures.
    using OnUpdate = std::function<QCoro::Task<void>(AgentUpdate)>;

    // The most user-perceived characters of one tool answer that reach the model.
    static constexpr qsizetype answerCap = 40000;
    static constexpr int leastRounds = 1;
    static constexpr int mostRounds = 50;

    // `maxRounds` is clamped into leastRounds to mostRounds.
    AgentLoop(QString system, Send send, Execute execute, int maxRounds);

    const QString &system() const { return m_system; }
    int maxRounds() const { return m_maxRounds; }

    // Runs the turn. `history` is the thread's messages, oldest first, ending with the user's
    // new message; `images` the picture turns of that message, sent after the history.
    //
    // A turn that ends normally reports exactly one done, after at most one note or error: a
    // reply in words; no reply (a note after tools, an error without); or the round limit (the
    // closing summary's text, then a note). The run then returns.
    //
    // A failure of `send` or of its stream in a normal round is thrown unchanged, with no done
    // after the updates already reported; a failure of the closing summary becomes part of its
    // note instead.
    //
    // Setting `cancel` ends the run at once, also in the middle of a streamed reply or of a
    // tool call: the stream is cancelled, a running tool is no longer awaited, and nothing more
    // is reported, not even done. The run then returns without throwing.
    QCoro::Task<void> run(QList<AgentMessage> history, QList<ChatTurn> images, OnUpdate onUpdate,
        std::shared_ptr<CancelFlag> cancel) const;

    // A tool answer as it reaches the model: whole up to answerCap characters, else its first
    // and last halves of that around a mark that counts the characters left out.
    static QString clipAnswer(const QString &answer);

    // The turn added after a round of tools that brought back neither words nor calls.
    static const QString nudge;
    // The turn added when every round has been used, before the closing summary.
    static const QString stepLimit;
    // The note of a turn whose model fell silent after the nudge.
    static const QString silentNote;
    // The error of a turn whose first round brought neither words nor a call.
    static const QString emptyError;
    // The note that ends a turn stopped at the round limit; `failure` is the error sentence of
    // a closing summary that failed, or empty.
    static QString limitNote(int rounds, const QString &failure);
    // The user turn that shows a tool's picture to the model.
    static QString pictureText(const QString &path);

private:
    static QList<AgentUpdate> endingOf(const QString &text, bool toolsRan);

    QString m_system;
    Send m_send;
    Execute m_execute;
    int m_maxRounds;
};
