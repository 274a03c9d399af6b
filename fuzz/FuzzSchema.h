#pragma once

#include "WexaCore/Scripts/ScadParser.h"
#include "WexaCore/Scripts/ScriptSchema.h"

// A script's parameters of every kind, for the readers whose values are converted per
// parameter: slider, stepped slider, number and text choices, text, switch, vector, number.
inline const ScriptSchema &fuzzSchema()
{
    static const ScriptSchema schema
        = ScadParser::parse(QStringLiteral("width = 20; // [10:100]\n"
                                           "step = 2.5; // [0:0.5:10]\n"
                                           "count = 3; // [1, 2, 3, 5]\n"
                                           "size = \"M\"; // [S:Small, M:Medium, L:Large]\n"
                                           "label = \"Tolvan\";\n"
                                           "round = true;\n"
                                           "offset = [1, 2, 3];\n"
                                           "plain = 7;\n"));
    return schema;
}
