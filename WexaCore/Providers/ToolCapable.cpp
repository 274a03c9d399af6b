#include "WexaCore/Providers/ToolCapable.h"

#include <algorithm>
#include <optional>

namespace ToolCapable {

namespace {

// The number after "gemini-" (2 for gemini-2.5-pro); none for names without one.
std::optional<int> geminiGeneration(const QString &model)
{
    static const QString prefix = QStringLiteral("gemini-");
    const QString lower = model.toLower();
    if (!lower.startsWith(prefix))
        return std::nullopt;
    qsizetype end = prefix.size();
    while (end < lower.size() && lower.at(end).isDigit())
        ++end;
    bool ok = false;
    const int generation = lower.mid(prefix.size(), end - prefix.size()).toInt(&ok);
    return ok ? std::optional<int>(generation) : std::nullopt;
}

QStringList recentGeminiGenerations(const QStringList &models)
{
    int top = 0;
    for (const QString &model : models)
        top = std::max(top, geminiGeneration(model).value_or(0));
    QStringList kept;
    for (const QString &model : models) {
        const std::optional<int> generation = geminiGeneration(model);
        if (!generation || *generation >= top - 1)
            kept.append(model);
    }
    return kept;
}

} // namespace

QStringList families(Provider provider)
{
    switch (provider.kind()) {
    case Provider::anthropic:
        return {QStringLiteral("claude")};
    case Provider::openai:
        return {QStringLiteral("gpt-5"), QStringLiteral("gpt-4.1"), QStringLiteral("gpt-4o"),
            QStringLiteral("o3"), QStringLiteral("o4")};
    case Provider::gemini:
        return {QStringLiteral("gemini-")};
    case Provider::grok:
        return {QStringLiteral("grok-3"), QStringLiteral("grok-4")};
    case Provider::deepseek:
        return {QStringLiteral("deepseek-chat"), QStringLiteral("deepseek-reasoner"),
            QStringLiteral("deepseek-v3")};
    case Provider::apple:
        return {QStringLiteral("on-device")};
    case Provider::openrouter:
    case Provider::ollama:
        return {};
    }
    Q_UNREACHABLE();
}

const QStringList &excludedWords()
{
    static const QStringList words {QStringLiteral("tts"), QStringLiteral("image"),
        QStringLiteral("nano-banana"), QStringLiteral("transcribe"), QStringLiteral("live"),
        QStringLiteral("robotics"), QStringLiteral("computer-use"), QStringLiteral("embedding"),
        QStringLiteral("veo"), QStringLiteral("imagen"), QStringLiteral("audio"),
        QStringLiteral("realtime")};
    return words;
}

bool accepts(Provider provider, const QString &model)
{
    const QString lower = model.toLower();
    const QStringList prefixes = families(provider);
    const bool inFamily = std::any_of(
        prefixes.begin(), prefixes.end(), [&](const QString &p) { return lower.startsWith(p); });
    if (!inFamily)
        return false;
    const QStringList &words = excludedWords();
    return std::none_of(
        words.begin(), words.end(), [&](const QString &word) { return lower.contains(word); });
}

QStringList filter(const QStringList &models, Provider provider, const QSet<QString> &tools)
{
    const bool listSays = provider == Provider::openrouter || provider == Provider::ollama;
    QStringList kept;
    for (const QString &model : models) {
        if (listSays ? tools.contains(model.toLower()) : accepts(provider, model))
            kept.append(model);
    }
    return provider == Provider::gemini ? recentGeminiGenerations(kept) : kept;
}

} // namespace ToolCapable
