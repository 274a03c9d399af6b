#pragma once

#include "WexaCore/Meshes/ToolImage.h"

#include <QString>

#include <optional>

// The answer of one tool call: its text, and the picture that screenshot and read_image attach.
struct ToolAnswer
{
    QString text;
    std::optional<ToolImage> image;

    friend bool operator==(const ToolAnswer &, const ToolAnswer &) = default;
};
