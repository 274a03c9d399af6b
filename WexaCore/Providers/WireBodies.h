#pragma once

#include "WexaCore/Providers/ChatTurn.h"
#include "WexaCore/Providers/ToolSpec.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The JSON bodies of the three wire shapes, for Wire::body(). Pure functions, no state.
namespace WireBodies {

QJsonObject openAI(
    const QString &model, const QList<ChatTurn> &turns, const QList<ToolSpec> &tools, bool stream);
QJsonObject anthropic(const QString &model, const QList<ChatTurn> &turns,
    const QList<ToolSpec> &tools, bool stream, std::optional<int> maxOutput);
QJsonObject gemini(const QList<ChatTurn> &turns, const QList<ToolSpec> &tools);

// The output-token maximum for an Anthropic model whose limit has not been learned.
int fallbackOutput(const QString &model);

// Schema and argument texts as objects; anything but a JSON object gives the fallback.
QJsonObject objectOr(const QString &json, const QJsonObject &fallback);

} // namespace WireBodies
