#pragma once

#include "WexaCore/Support/Error.h"

// The build history refused a change: a value that cannot be stored, a damaged index that could
// not be set aside, or a history that another writer holds for too long.
class RunStoreError : public TolvanError
{
public:
    using TolvanError::TolvanError;
};
