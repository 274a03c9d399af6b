#pragma once

#include "WexaCore/Support/Error.h"

// A value the settings store cannot keep (a number that is not finite).
class DefaultsError : public TolvanError
{
public:
    using TolvanError::TolvanError;
};
