#pragma once

#include "WexaCore/Support/Error.h"

// A package could not be written because it exceeds what the ZIP fields hold.
class ZipWriteError : public TolvanError
{
public:
    using TolvanError::TolvanError;
};
