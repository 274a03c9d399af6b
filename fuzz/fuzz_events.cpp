// Reads any bytes as a streamed chat reply: the first byte picks the provider and where the
// bytes are cut into two network reads, the rest is the event stream. The tool calls it gives
// are then sent back in a next request in each wire shape, which is where their arguments are
// parsed.
#include "FuzzInput.h"

#include "WexaCore/Providers/EventLines.h"
#include "WexaCore/Providers/StreamAssembler.h"
#include "WexaCore/Providers/Wire.h"

namespace {

// The providers that speak HTTP, so one of each wire shape and more.
const QList<Provider> &chatProviders()
{
    static const QList<Provider> providers = [] {
        QList<Provider> chat;
        for (const Provider provider : Provider::allCases()) {
            if (provider.supportsChat())
                chat.append(provider);
        }
        return chat;
    }();
    return providers;
}

QList<ChatEvent> assemble(Provider provider, const QByteArray &stream, qsizetype cut)
{
    EventLines lines;
    StreamAssembler assembler(provider);
    QList<ChatEvent> events;
    const auto feed = [&](const QStringList &read) {
        for (const QString &line : read) {
            if (assembler.failure())
                return;
            events += assembler.feed(line);
        }
    };
    feed(lines.push(stream.left(cut)));
    feed(lines.push(stream.mid(cut)));
    feed(lines.finish());
    events += assembler.finish();
    (void)StreamAssembler::isAbnormal(assembler.stopReason());
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const Provider provider = chatProviders().at(data[0] % chatProviders().size());
    const QByteArray stream = fuzzInput(data + 1, size - 1);
    const qsizetype cut = stream.isEmpty() ? 0 : (data[0] / chatProviders().size()) % stream.size();

    ChatTurn reply {ChatTurn::Role::assistant, {}, {}, {}, {}, {}};
    for (const ChatEvent &event : assemble(provider, stream, cut)) {
        if (const QString *piece = event.textPiece())
            reply.text += *piece;
        else
            reply.calls.append(*event.toolCall());
    }
    if (reply.calls.isEmpty())
        return 0;
    QList<ChatTurn> turns {ChatTurn::user(QStringLiteral("Make it taller.")), reply};
    for (const ToolCall &call : reply.calls)
        turns.append(ChatTurn::answer(QStringLiteral("done"), call));
    const QList<ToolSpec> tools {{QStringLiteral("set_value"), QStringLiteral("Sets a value."),
        QStringLiteral("{\"type\":\"object\",\"properties\":{\"name\":{\"type\":\"string\"}}}")}};
    for (const Provider next : {Provider::openai, Provider::anthropic, Provider::gemini})
        (void)Wire::body(next, QStringLiteral("model"), turns, tools, true, 1024);
    return 0;
}
