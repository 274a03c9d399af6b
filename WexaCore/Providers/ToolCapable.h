#pragma once

#include "WexaCore/Providers/Provider.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Which listed models the chat may use: the agent works only through tools, and most provider
// lists do not say which models can call them, so this decides by name family.
namespace ToolCapable {

// The name prefixes of each provider's tool-capable families; empty for Ollama and
// OpenRouter, whose lists say for themselves.
QStringList families(Provider provider);
// Words that mark speech, image, video, embedding and real-time models.
const QStringList &excludedWords();

bool accepts(Provider provider, const QString &model);

// The names kept, unchanged and in order. Ollama and OpenRouter keep what `tools` (lower-case
// names) holds; the others keep what accepts() allows, and Gemini then only its two most
// recent generations.
QStringList filter(const QStringList &models, Provider provider, const QSet<QString> &tools);

} // namespace ToolCapable
