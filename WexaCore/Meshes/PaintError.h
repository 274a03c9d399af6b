#pragma once

#include "WexaCore/Support/KindedError.h"

// The kinds of PaintError, outside it because its base takes them as a template argument.
enum class PaintErrorKind { tooManyTriangles, broken, empty };

// The paint regions of a mesh could not be built; what() is the sentence for the user.
class PaintError : public KindedError<PaintErrorKind>
{
public:
    using Kind = PaintErrorKind;

    static PaintError tooManyTriangles(qint64 count);
    // `reason` is a finished clause: "a vertex is not a number."
    static PaintError broken(const QString &reason);
    static PaintError empty();

private:
    using KindedError::KindedError;
};
