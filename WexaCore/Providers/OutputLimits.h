#pragma once

#include "WexaCore/Providers/Provider.h"

#include <QString>

#include <optional>

// The output-token limits learned from Anthropic's model information, kept for the rest of the
// process (never on disk, never cleared). Any thread may call; a lock guards the table.
namespace OutputLimits {

// Keyed by provider and model name exactly as the chat uses it (case-sensitive).
std::optional<int> get(Provider provider, const QString &model);
void set(Provider provider, const QString &model, int limit);

} // namespace OutputLimits
