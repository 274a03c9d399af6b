#pragma once

#include "WexaCore/Scripts/SourceConflict.h"

#include <QString>

#include <variant>

// How a script's new disk text meets its buffer.
struct DiskChange
{
    // The buffer was clean: take the new text, given exactly as it was read.
    struct Adopt
    {
        QString text;
        bool operator==(const Adopt &) const = default;
    };
    // The disk holds the saved text (perhaps with other line breaks).
    struct Unchanged
    {
        bool operator==(const Unchanged &) const = default;
    };

    std::variant<Adopt, SourceConflict, Unchanged> value;

    bool operator==(const DiskChange &) const = default;
};

QDebug operator<<(QDebug debug, const DiskChange &change);
