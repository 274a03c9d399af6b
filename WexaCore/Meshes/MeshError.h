#pragma once

#include "WexaCore/Support/Error.h"

// A mesh could not be read or made; what() is the sentence for the user.
class MeshError : public TolvanError
{
public:
    using TolvanError::TolvanError;

    friend bool operator==(const MeshError &a, const MeshError &b)
    {
        return a.message() == b.message();
    }
};
