#pragma once

#include "WexaCore/Support/Error.h"

// A value that does not fit its parameter, or a name the script does not offer. The sentence
// names the parameter: "width: expected a finite number."
class DefineError : public TolvanError
{
public:
    using TolvanError::TolvanError;

    friend bool operator==(const DefineError &a, const DefineError &b)
    {
        return a.message() == b.message();
    }
};
