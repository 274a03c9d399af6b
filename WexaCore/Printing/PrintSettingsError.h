#pragma once

#include "WexaCore/Support/Error.h"

// Print settings that cannot be read or stored; what() is the sentence for the user.
class PrintSettingsError : public TolvanError
{
public:
    using TolvanError::TolvanError;
};
