#pragma once

#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Providers/ChatTurn.h"
#include "WexaCore/Providers/Provider.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

// Keeps a chat inside the chosen model's context window: an estimate of a request's tokens from
// its character counts (no tokenizer, no request), the window of each provider and the budget a
// request may fill, old tool answers clipped in what is sent, where a long chat is folded, and
// the request that asks the model to summarise the folded messages. Characters are counted as
// user-perceived characters everywhere here. Pure functions, safe on any thread.
namespace AgentContext {

// Characters per estimated token.
inline constexpr qint64 charsPerToken = 4;
// The share of the window that a request may fill, and the least budget whatever the window.
inline constexpr double share = 0.6;
inline constexpr qint64 leastBudget = 2000;
// The newest messages, which are never clipped or folded.
inline constexpr qsizetype keep = 4;
// The longest tool answer of an older message that is sent unclipped.
inline constexpr qsizetype oldAnswerCap = 1500;
// The longest text and tool answer of one message in the summary's transcript.
inline constexpr qsizetype transcriptTextCap = 4000;
inline constexpr qsizetype transcriptAnswerCap = 500;

// The system instruction of the summary request, its closing user turn, and the words that
// open the summary message.
extern const QString summaryInstruction;
extern const QString summaryRequest;
extern const QString summaryLead;

// The estimate of a text: its characters divided by charsPerToken, at least 1.
qint64 tokens(const QString &text);
// A message: its text, each call's arguments and result (1 for a call without one), and each
// attachment's line. Nothing else counts.
qint64 tokens(const AgentMessage &message);
qint64 tokens(const QList<AgentMessage> &messages);
// The estimate of the whole tool catalogue, worked out once per process.
qint64 toolTokens();

// The context window of a provider's models, in tokens; the model counts for OpenRouter alone.
qint64 window(Provider provider, const QString &model);
// The most tokens a request may hold: the share of the window, but at least leastBudget.
qint64 budget(Provider provider, const QString &model);
// The estimate of the request that would be sent: system prompt, tools and the clipped chat.
qint64 used(const QString &system, const QList<AgentMessage> &messages);
// Whether that estimate is over the budget; a request exactly at the budget is not.
bool needsCompression(const QString &system, const QList<AgentMessage> &messages, Provider provider,
    const QString &model);

// The copy of the chat that is sent: every message but the newest `keep` has its tool answers
// clipped to oldAnswerCap. Nothing is changed while the chat has no more than `keep` messages.
QList<AgentMessage> trimmedForSending(const QList<AgentMessage> &messages);
// The text when it has at most `limit` characters; else its first two thirds and last third of
// the limit around a mark that counts the characters left out.
QString clip(const QString &text, qsizetype limit);

// The index of the first message that stays when the older ones are folded (the newest `keep`
// stay), or none for a chat of fewer than six messages.
std::optional<qsizetype> foldPoint(const QList<AgentMessage> &messages);
// The three turns that ask the model for a summary of these messages: the instruction, the
// newest transcript entries that fit into `limit` characters, and the request. Sent without
// tools.
QList<ChatTurn> summaryTurns(const QList<AgentMessage> &messages, qsizetype limit);
// The user message that takes the place of the folded ones: a fresh id, summaryLead and the
// summary the model wrote.
AgentMessage summary(const QString &text);

// The gauge's text: "1.5k / 128k".
QString label(qint64 used, qint64 window);
// A count in short form: 999, 1.5k, 12k, 1.0M.
QString shortCount(qint64 count);

// Whether the failure means that the request overflowed the model's window, so that folding
// and trying once more can help.
bool canRetry(const std::exception &error);

} // namespace AgentContext
