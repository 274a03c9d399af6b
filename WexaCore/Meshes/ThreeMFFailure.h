#pragma once

#include "WexaCore/Support/Error.h"

// A 3MF export that cannot be made as asked; what() is the sentence for the user. (A file that
// cannot be written is a FileError, a package past the ZIP limits a ZipWriteError.)
class ThreeMFFailure : public TolvanError
{
public:
    enum class Kind { noPlates, vaseUnusable };

    static ThreeMFFailure noPlates();
    // `reason` is a sentence without its full stop: "Its top level is not a JSON object".
    static ThreeMFFailure vaseUnusable(const QString &reason);

    Kind kind() const { return m_kind; }

    friend bool operator==(const ThreeMFFailure &a, const ThreeMFFailure &b)
    {
        return a.m_kind == b.m_kind && a.message() == b.message();
    }

private:
    ThreeMFFailure(Kind kind, QString message);

    Kind m_kind;
};
