#pragma once

// What a failing call says, for tests that compare the user's sentence.

#include "WexaCore/Support/Error.h"

#include <QString>

namespace TestErrors {

// The sentence of the error the action throws, or "(nothing was thrown)" so that a comparison
// with the expected sentence fails and shows why.
template <typename Action> QString failureOf(Action action)
{
    try {
        action();
    } catch (const TolvanError &error) {
        return error.message();
    }
    return QStringLiteral("(nothing was thrown)");
}

} // namespace TestErrors
