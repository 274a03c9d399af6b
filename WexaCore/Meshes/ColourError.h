#pragma once

#include "WexaCore/Support/KindedError.h"

// The kinds of ColourError, outside it because its base takes them as a template argument.
enum class ColourErrorKind { tooManyTriangles, tooManyColours, brokenFile, slotPastPalette };

// A colour model could not be made or a colour file could not be used; what() is the sentence.
class ColourError : public KindedError<ColourErrorKind>
{
public:
    using Kind = ColourErrorKind;

    static ColourError tooManyTriangles(qint64 count);
    static ColourError tooManyColours(qint64 count);
    // `reason` is a finished clause: "it is not a Tolvan colour file."
    static ColourError brokenFile(const QString &reason);
    static ColourError slotPastPalette(qint64 slot);

private:
    using KindedError::KindedError;
};
