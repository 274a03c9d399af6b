#pragma once

#include "WexaCore/Support/Error.h"

// A file could not be read or written; the sentence names the file.
class FileError : public TolvanError
{
public:
    using TolvanError::TolvanError;
};
