#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

// JSON schemas as Gemini's function declarations take them. Pure functions, no state.
namespace WireGeminiSchema {

// The JSON-schema keys a Gemini function declaration may carry.
const QSet<QString> &keys();

// A JSON schema reduced to the subset Gemini's function declarations accept.
QJsonObject reduced(const QJsonObject &schema);

} // namespace WireGeminiSchema
