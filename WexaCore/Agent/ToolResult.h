#pragma once

#include "WexaCore/Meshes/ToolImage.h"

#include <QString>

#include <optional>

// The answer of one tool run for the agent loop: its text, whether the tool succeeded, and a
// picture to show the model (a rendered preview or a picture file).
struct ToolResult
{
    QString text;
    bool ok = true;
    std::optional<ToolImage> image;

    // A failed run whose text says why.
    static ToolResult refused(QString text) { return {std::move(text), false, std::nullopt}; }

    friend bool operator==(const ToolResult &, const ToolResult &) = default;
};
