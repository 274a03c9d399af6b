#pragma once

#include "WexaCore/Support/Error.h"

// A release description or download that could not be fetched or read; what() says why.
class ReleaseError : public TolvanError
{
public:
    enum class Kind { transport, badStatus, cannotParseResponse };

    ReleaseError(Kind kind, QString message)
        : TolvanError(std::move(message))
        , m_kind(kind)
    { }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
