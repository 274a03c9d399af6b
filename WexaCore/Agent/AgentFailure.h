#pragma once

#include "WexaCore/Providers/Provider.h"

#include <QString>

#include <exception>

// The texts that explain a failed agent turn to the user: what went wrong, in the provider's
// name, and what to do about it, keeping the error's own sentence after the advice where it
// helps. Pure functions, safe on any thread.
namespace AgentFailure {

// The text for the user for the error that ended a turn with that provider. An error inside
// the stream whose type or code names a status gets that status's advice. Never fails: an
// error that no rule knows is shown by its own sentence.
QString explain(const std::exception &error, Provider provider);

// The request did not fit the model's context window: an HTTP 413, an HTTP 400 whose message
// speaks of an overflow, or an error inside the stream or an abnormal stop that does.
bool isContextOverflow(const std::exception &error);

// The reply stopped at the model's output limit ("max_tokens" or "length", in any case), in
// words or inside a tool call. Ollama says "length" when the context is full, so never there.
bool isOutputCut(const std::exception &error, Provider provider);

// Whether a provider's text speaks of an overflowing context.
bool mentionsOverflow(const QString &text);

} // namespace AgentFailure
