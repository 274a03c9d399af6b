#pragma once

#include "WexaCore/Support/Error.h"

// A slicer could not be handed a file (it has no command, or its application is not installed)
// or a copy for it could not be made; the sentence says which.
class SlicerError : public TolvanError
{
public:
    using TolvanError::TolvanError;
};
