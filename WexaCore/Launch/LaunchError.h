#pragma once

#include "WexaCore/Support/Error.h"

// An application or program could not be found, read or started; the sentence names it.
class LaunchError : public TolvanError
{
public:
    using TolvanError::TolvanError;
};
