/*
 * Estimates how much of a model's window a chat request takes and shortens the chat where it takes
 * too much. Each estimate rests on the count for a single text, summed over messages, lists and
 * the tool catalogue. The compression check compares that sum, taken over the clipped copy of the
 * chat, with the provider's budget. For a chat over it, the fold point tells which messages to
 * give up, the summary turns turn messages into a request, and the model's answer comes back as
 * one user message.
 */
#include "WexaCore/Agent/AgentContext.h"

#include "WexaCore/Agent/AgentFailure.h"
#include "WexaCore/Agent/TextClip.h"
#include "WexaCore/Agent/ToolCatalogue.h"
#include "WexaCore/Support/NumberText.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QStringList>

#include <algorithm>

namespace AgentContext {

const QString summaryInstruction = QStringLiteral(
    "Summarise this conversation for yourself so it can continue without the messages "
    "themselves. Say what the user wants, what was decided, what was built (size in millimetres "
    "and triangle count), which files were read or attached (with their paths) and what is "
    "still open. Under 400 words, plain prose, no headings.");
const QString summaryRequest = QStringLiteral("Write the summary now.");
const QString summaryLead = QStringLiteral(
    "Summary of the earlier conversation, folded to stay inside the model's window:\n\n");

qint64 tokens(const QString &text)
{
    // Integer division truncates, so 7 characters give 1 and 8 give 2; the floor of 1 makes even
    // an empty text count.
    return std::max<qint64>(1, PerceivedText::length(text) / charsPerToken);
}

qint64 tokens(const AgentMessage &message)
{
    qint64 total = tokens(message.text);
    // Each part is rounded by itself with its floor of 1, so a message without text still counts
    // 1.
    for (const AgentToolCall &call : message.calls)
        total += tokens(call.arguments) + tokens(call.result.value_or(QString()));
    for (const AgentAttachment &attachment : message.attachments)
        total += tokens(attachment.line());
    return total;
}

qint64 tokens(const QList<AgentMessage> &messages)
{
    qint64 total = 0;
    for (const AgentMessage &message : messages)
        total += tokens(message);
    return total;
}

qint64 toolTokens()
{
    // The catalogue does not change while the process runs; a static is initialised once, also
    // when several threads ask at the same time.
    static const qint64 total = [] {
        qint64 sum = 0;
        for (const ToolSpec &spec : AgentTools::specs())
            sum += tokens(spec.name) + tokens(spec.description) + tokens(spec.schema);
        return sum;
    }();
    return total;
}

qint64 window(Provider provider, const QString &model)
{
    // There is no default case: a new provider kind needs its own line here, because a value that
    // matches none runs into Q_UNREACHABLE, which is undefined behaviour.
    switch (provider.kind()) {
    case Provider::apple:
        return 4000;
    case Provider::ollama:
        return 32000;
    case Provider::anthropic:
        return 200000;
    case Provider::openai:
        return 128000;
    case Provider::gemini:
        return 1000000;
    case Provider::grok:
        return 256000;
    case Provider::openrouter:
        return model.contains(QLatin1String("claude"), Qt::CaseInsensitive) ? 200000 : 128000;
    case Provider::deepseek:
        return 128000;
    }
    Q_UNREACHABLE();
}

qint64 budget(Provider provider, const QString &model)
{
    // The smallest window above, 4000, gives 2400, so the floor takes effect only for a window
    // below about 3334 tokens.
    return std::max(leastBudget, qint64(double(window(provider, model)) * share));
}

qint64 used(const QString &system, const QList<AgentMessage> &messages)
{
    // Full-length old answers would overstate the request and call for folding too early, so the
    // clipped copy is measured.
    return tokens(system) + toolTokens() + tokens(trimmedForSending(messages));
}

bool needsCompression(const QString &system, const QList<AgentMessage> &messages, Provider provider,
    const QString &model)
{
    return used(system, messages) > budget(provider, model);
}

QString clip(const QString &text, qsizetype limit)
{
    return TextClip::clip(text, limit, 2 * limit / 3, limit / 3);
}

QList<AgentMessage> trimmedForSending(const QList<AgentMessage> &messages)
{
    if (messages.size() <= keep)
        return messages;
    QList<AgentMessage> trimmed = messages;
    // With six messages only indexes 0 and 1 are clipped. Writing through the copy detaches it, so
    // the caller's list keeps its full answers.
    for (qsizetype i = 0; i < trimmed.size() - keep; ++i) {
        for (AgentToolCall &call : trimmed[i].calls) {
            if (call.result)
                call.result = clip(*call.result, oldAnswerCap);
        }
    }
    return trimmed;
}

std::optional<qsizetype> foldPoint(const QList<AgentMessage> &messages)
{
    // Six messages give index 2, so a fold always replaces at least two messages; folding one
    // would only swap it for its summary.
    if (messages.size() < keep + 2)
        return std::nullopt;
    return messages.size() - keep;
}

QList<ChatTurn> summaryTurns(const QList<AgentMessage> &messages, qsizetype limit)
{
    QStringList entries;
    for (const AgentMessage &message : messages) {
        // An error message is left out whole, with its calls and attachments.
        if (message.isError)
            continue;
        if (!message.text.isEmpty()) {
            entries.append(
                (message.role == AgentMessage::Role::user ? QStringLiteral("User: ")
                                                          : QStringLiteral("Assistant: "))
                + clip(message.text, transcriptTextCap));
        }
        for (const AgentAttachment &attachment : message.attachments)
            entries.append(QStringLiteral("Attached: ") + attachment.line());
        for (const AgentToolCall &call : message.calls) {
            entries.append(QStringLiteral("Tool ") + call.summary() + QStringLiteral(": ")
                + (call.result ? clip(*call.result, transcriptAnswerCap)
                               : QStringLiteral("(no answer)")));
        }
    }
    // The newest entries that fit, counting two characters for each separator; the first that
    // does not fit ends the walk, however short the older ones are.
    qsizetype taken = entries.size();
    // With a limit of 100 and entries of 60, 30 and 10 characters from the newest back, the count
    // goes 62, then 94, and the third stops the walk since 104 is over. The kept entries stay in
    // chat order.
    qsizetype count = 0;
    while (taken > 0) {
        const qsizetype length = PerceivedText::length(entries.at(taken - 1));
        if (count + length > limit)
            break;
        count += length + 2;
        --taken;
    }
    const QString transcript = entries.mid(taken).join(QStringLiteral("\n\n"));
    return {ChatTurn::system(summaryInstruction), ChatTurn::user(transcript),
        ChatTurn::user(summaryRequest)};
}

AgentMessage summary(const QString &text)
{
    return AgentMessage::user(summaryLead + text);
}

QString shortCount(qint64 count)
{
    if (count < 1000)
        return QString::number(count);
    if (count < 10000)
        return NumberText::fixed(double(count) / 1000, 1) + QLatin1Char('k');
    // Whole thousands are truncated, so 12999 becomes 12k and 999999 becomes 999k.
    if (count < 1000000)
        return QString::number(count / 1000) + QLatin1Char('k');
    return NumberText::fixed(double(count) / 1000000, 1) + QLatin1Char('M');
}

QString label(qint64 used, qint64 window)
{
    return shortCount(used) + QStringLiteral(" / ") + shortCount(window);
}

bool canRetry(const std::exception &error)
{
    // A reply stopped with the reason "max_tokens" holds no overflow phrase, so it gives false
    // here.
    return AgentFailure::isContextOverflow(error);
}

} // namespace AgentContext
