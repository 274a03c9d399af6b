#pragma once

// A turn of the agent loop against the fake provider server over loopback: the real client in
// one of the wire shapes, the real tool catalogue offered, a small tool box in place of the
// window, and the updates written down as they arrive.

#include "ScriptedReply.h"

#include "Providers/FakeProvider.h"

#include "WexaCore/Agent/AgentLoop.h"
#include "WexaCore/Agent/AgentMessage.h"
#include "WexaCore/Agent/AgentUpdate.h"
#include "WexaCore/Agent/ToolResult.h"
#include "WexaCore/Providers/OutputLimits.h"
#include "WexaCore/Providers/ProviderClient.h"
#include "WexaCore/Providers/ReplyStream.h"
#include "WexaCore/Support/Error.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <exception>
#include <memory>

namespace LoopFixture {

inline const QByteArray key = "sk-loop-test-key-7781";

inline FakeProvider::Shape shapeOf(Provider provider)
{
    switch (provider.shape()) {
    case Provider::Shape::anthropic:
        return FakeProvider::Shape::anthropic;
    case Provider::Shape::gemini:
        return FakeProvider::Shape::gemini;
    default:
        return FakeProvider::Shape::openAI;
    }
}

inline QString basePath(Provider provider)
{
    return provider == Provider::gemini ? QStringLiteral("/v1beta") : QStringLiteral("/v1");
}

inline QString describe(const AgentUpdate &update)
{
    return std::visit(
        [](const auto &step) -> QString {
            using Step = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<Step, AgentUpdate::Text>)
                return QStringLiteral("text:") + step.text;
            else if constexpr (std::is_same_v<Step, AgentUpdate::Call>)
                return QStringLiteral("call:") + step.call.name + QLatin1Char(' ')
                    + step.call.arguments;
            else if constexpr (std::is_same_v<Step, AgentUpdate::Result>)
                return QStringLiteral("result:") + step.text
                    + (step.ok ? QString() : QStringLiteral(" (failed)"));
            else if constexpr (std::is_same_v<Step, AgentUpdate::Note>)
                return QStringLiteral("note:") + step.text;
            else if constexpr (std::is_same_v<Step, AgentUpdate::Error>)
                return QStringLiteral("error:") + step.text;
            else
                return QStringLiteral("done");
        },
        update.step);
}

// The tools of the tests. screenshot answers with a picture, delete_model fails, read_file
// answers `longAnswer`, build takes `buildTime` and ignores a stop; every other tool answers
// "Ran <name>.".
struct ToolBox
{
    QStringList ran;
    QString longAnswer;
    std::chrono::milliseconds buildTime {0};
    bool building = false;

    static ToolImage picture()
    {
        return {QStringLiteral("image/jpeg"), QStringLiteral("/9j/4AAQSkZJRg=="),
            QStringLiteral("/tmp/shot.jpg")};
    }
};

inline QCoro::Task<ToolResult> runTool(ToolBox *box, QString name, QString arguments)
{
    box->ran.append(name + QLatin1Char(' ') + arguments);
    if (name == QLatin1String("screenshot"))
        co_return ToolResult {QStringLiteral("Rendered."), true, ToolBox::picture()};
    if (name == QLatin1String("delete_model"))
        co_return ToolResult::refused(QStringLiteral("Nothing to delete."));
    if (name == QLatin1String("read_file"))
        co_return ToolResult {box->longAnswer, true, std::nullopt};
    if (name == QLatin1String("build") && box->buildTime.count() > 0) {
        box->building = true;
        auto building = QCoro::sleepFor(box->buildTime);
        co_await std::move(building);
        box->building = false;
    }
    co_return ToolResult {QStringLiteral("Ran ") + name + QLatin1Char('.'), true, std::nullopt};
}

// What a run left: the updates, and the error it threw.
struct Run
{
    QStringList updates;
    std::exception_ptr error;
    QString errorText;
    bool over = false;
};

inline QCoro::Task<void> runInto(AgentLoop loop, QList<AgentMessage> history,
    std::shared_ptr<CancelFlag> cancel, Run *run, QList<ChatTurn> images = {})
{
    try {
        QCoro::Task<void> running = loop.run(
            history, images,
            [run](AgentUpdate update) -> QCoro::Task<void> {
                run->updates.append(describe(update));
                co_return;
            },
            cancel);
        co_await std::move(running);
    } catch (const TolvanError &error) {
        run->error = std::current_exception();
        run->errorText = error.message();
    }
    run->over = true;
}

// One provider on the fake server, answering each request with the next of `answers` once the
// request has passed the real API's checks.
class Turn
{
public:
    explicit Turn(Provider provider, QList<FakeProvider::Answer> answers = {})
        : provider(provider)
        , m_answers(std::move(answers))
    {
        // A learned limit spares the Anthropic model-information request.
        OutputLimits::set(Provider::anthropic, Provider(Provider::anthropic).defaultModel(), 64000);
        server.route = [this](const FakeProvider::Request &request) {
            const FakeProvider::Shape shape = shapeOf(this->provider);
            if (this->provider.needsKey()) {
                if (const auto refused = FakeProvider::refused(shape, key, request))
                    return *refused;
            } else if (const QString why = FakeProvider::refusal(shape, request); !why.isEmpty()) {
                return FakeProvider::json(400, why.toUtf8());
            }
            if (m_answers.isEmpty())
                return FakeProvider::json(500, "{\"error\":{\"message\":\"No reply left.\"}}");
            return m_answers.takeFirst();
        };
    }

    void answer(const ScriptedReply &reply)
    {
        m_answers.append(FakeProvider::stream(reply.sse(provider)));
    }

    AgentLoop loop(int maxRounds = 25)
    {
        const ProviderClient client(provider,
            provider.needsKey() ? std::optional(givenKey) : std::nullopt,
            base.isEmpty() ? server.base(basePath(provider)) : base);
        const QString model = provider.defaultModel();
        ToolBox *box = &tools;
        return AgentLoop(
            QStringLiteral("You work the studio."),
            [client, model](QList<ChatTurn> turns, QList<ToolSpec> offered) {
                return client.stream(model, turns, offered);
            },
            [box](QString name, QString arguments) { return runTool(box, name, arguments); },
            maxRounds);
    }

    // The request bodies as the server got them.
    QList<QJsonObject> bodies() const
    {
        QList<QJsonObject> result;
        for (const FakeProvider::Request &request : server.requests)
            result.append(request.json());
        return result;
    }

    static QList<AgentMessage> history()
    {
        return {AgentMessage::user(QStringLiteral("Make it 40 wide and build it."))};
    }

    Provider provider;
    FakeProvider server;
    ToolBox tools;
    // The key the client sends, and the address it asks when not the server's.
    QString givenKey = QString::fromUtf8(key);
    QString base;

private:
    QList<FakeProvider::Answer> m_answers;
};

} // namespace LoopFixture
