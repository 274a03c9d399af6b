#pragma once

#include <QString>

// One tool as offered to a model: the wire encodings turn it into each provider's declaration.
struct ToolSpec
{
    QString name;
    QString description;
    // The JSON text of the tool's input schema.
    QString schema;

    friend bool operator==(const ToolSpec &, const ToolSpec &) = default;
};
