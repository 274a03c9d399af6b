#include "WexaCore/Providers/Provider.h"

QString Provider::id() const
{
    switch (m_case) {
    case apple:
        return QStringLiteral("apple");
    case ollama:
        return QStringLiteral("ollama");
    case anthropic:
        return QStringLiteral("anthropic");
    case openai:
        return QStringLiteral("openai");
    case gemini:
        return QStringLiteral("gemini");
    case grok:
        return QStringLiteral("grok");
    case openrouter:
        return QStringLiteral("openrouter");
    case deepseek:
        return QStringLiteral("deepseek");
    }
    Q_UNREACHABLE();
}

QString Provider::name() const
{
    switch (m_case) {
    case apple:
        return QStringLiteral("Apple on-device");
    case ollama:
        return QStringLiteral("Ollama");
    case anthropic:
        return QStringLiteral("Anthropic");
    case openai:
        return QStringLiteral("OpenAI");
    case gemini:
        return QStringLiteral("Gemini");
    case grok:
        return QStringLiteral("Grok");
    case openrouter:
        return QStringLiteral("OpenRouter");
    case deepseek:
        return QStringLiteral("DeepSeek");
    }
    Q_UNREACHABLE();
}

Provider::Shape Provider::shape() const
{
    switch (m_case) {
    case apple:
        return Shape::onDevice;
    case anthropic:
        return Shape::anthropic;
    case gemini:
        return Shape::gemini;
    case ollama:
    case openai:
    case grok:
    case openrouter:
    case deepseek:
        return Shape::openAI;
    }
    Q_UNREACHABLE();
}

QString Provider::defaultModel() const
{
    switch (m_case) {
    case apple:
        return QStringLiteral("on-device");
    case ollama:
        return QStringLiteral("llama3.2");
    case anthropic:
        return QStringLiteral("claude-sonnet-4-5");
    case openai:
        return QStringLiteral("gpt-5");
    case gemini:
        return QStringLiteral("gemini-2.5-pro");
    case grok:
        return QStringLiteral("grok-4");
    case openrouter:
        return QStringLiteral("anthropic/claude-sonnet-4.5");
    case deepseek:
        return QStringLiteral("deepseek-chat");
    }
    Q_UNREACHABLE();
}

QUrl Provider::baseURL() const
{
    switch (m_case) {
    case apple:
        return {};
    case ollama:
        return QUrl(QStringLiteral("http://127.0.0.1:11434/v1"));
    case anthropic:
        return QUrl(QStringLiteral("https://api.anthropic.com/v1"));
    case openai:
        return QUrl(QStringLiteral("https://api.openai.com/v1"));
    case gemini:
        return QUrl(QStringLiteral("https://generativelanguage.googleapis.com/v1beta"));
    case grok:
        return QUrl(QStringLiteral("https://api.x.ai/v1"));
    case openrouter:
        return QUrl(QStringLiteral("https://openrouter.ai/api/v1"));
    case deepseek:
        return QUrl(QStringLiteral("https://api.deepseek.com"));
    }
    Q_UNREACHABLE();
}

std::optional<QString> Provider::modelsPath() const
{
    if (m_case == apple)
        return std::nullopt;
    return QStringLiteral("/models");
}

QList<QPair<QString, QString>> Provider::modelsQuery() const
{
    if (m_case == anthropic)
        return {{QStringLiteral("limit"), QStringLiteral("100")}};
    if (m_case == gemini)
        return {{QStringLiteral("pageSize"), QStringLiteral("200")}};
    return {};
}

const std::array<Provider, 8> &Provider::allCases()
{
    static const std::array<Provider, 8> cases {
        apple, ollama, anthropic, openai, gemini, grok, openrouter, deepseek};
    return cases;
}

std::optional<Provider> Provider::fromId(QStringView id)
{
    for (const Provider provider : allCases()) {
        if (provider.id() == id)
            return provider;
    }
    return std::nullopt;
}

QString Provider::shapeName(Shape shape)
{
    switch (shape) {
    case Shape::openAI:
        return QStringLiteral("openAI");
    case Shape::anthropic:
        return QStringLiteral("anthropic");
    case Shape::gemini:
        return QStringLiteral("gemini");
    case Shape::onDevice:
        return QStringLiteral("onDevice");
    }
    Q_UNREACHABLE();
}

std::optional<Provider::Shape> Provider::shapeFromName(QStringView name)
{
    for (const Shape shape : {Shape::openAI, Shape::anthropic, Shape::gemini, Shape::onDevice}) {
        if (shapeName(shape) == name)
            return shape;
    }
    return std::nullopt;
}

std::optional<Provider> Provider::fromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return fromId(value.toString());
}
