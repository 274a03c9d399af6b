#pragma once

#include "WexaCore/Support/Error.h"

// A plate of a script cannot be built through a wrapper; what() is the sentence for the user.
class PlateWrapperError : public TolvanError
{
public:
    using TolvanError::TolvanError;
};
