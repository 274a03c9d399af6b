#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>
#include <optional>

// The closed catalogue of the model providers the agent chat can reach. Every constant that
// decides how a provider is reached is a pure function of the case; nothing here does I/O.
class Provider
{
public:
    // In catalogue order, which is also the order of every list of providers.
    enum Case { apple, ollama, anthropic, openai, gemini, grok, openrouter, deepseek };

    // The wire shape of a provider's chat requests.
    enum class Shape { openAI, anthropic, gemini, onDevice };

    constexpr Provider(Case value)
        : m_case(value)
    { }

    constexpr Case kind() const { return m_case; }

    // The stable key of the key file, the settings and the model picker ("openrouter").
    QString id() const;
    QString name() const;
    Shape shape() const;
    bool needsKey() const { return m_case != apple && m_case != ollama; }
    bool supportsChat() const { return m_case != apple; }
    QString defaultModel() const;
    // The default base address with its version path; empty for the on-device model.
    QUrl baseURL() const;
    // "/models", or nothing for the on-device model.
    std::optional<QString> modelsPath() const;
    QList<QPair<QString, QString>> modelsQuery() const;

    static const std::array<Provider, 8> &allCases();
    // Exact, case-sensitive match of the id; "OpenAI" names no provider.
    static std::optional<Provider> fromId(QStringView id);

    static QString shapeName(Shape shape);
    static std::optional<Shape> shapeFromName(QStringView name);

    QJsonValue toJson() const { return id(); }
    static std::optional<Provider> fromJson(const QJsonValue &value);

    friend constexpr bool operator==(Provider a, Provider b) { return a.m_case == b.m_case; }
    friend constexpr bool operator<(Provider a, Provider b) { return a.m_case < b.m_case; }

private:
    Case m_case;
};

inline size_t qHash(Provider provider, size_t seed = 0) noexcept
{
    return qHash(int(provider.kind()), seed);
}
