#pragma once

#include "WexaCore/Support/Error.h"

// A colour model could not be made or a colour file could not be used; what() is the sentence.
class ColourError : public TolvanError
{
public:
    enum class Kind { tooManyTriangles, tooManyColours, brokenFile, slotPastPalette };

    static ColourError tooManyTriangles(qint64 count);
    static ColourError tooManyColours(qint64 count);
    // `reason` is a finished clause: "it is not a Tolvan colour file."
    static ColourError brokenFile(const QString &reason);
    static ColourError slotPastPalette(qint64 slot);

    Kind kind() const { return m_kind; }
    qint64 count() const { return m_count; }
    const QString &reason() const { return m_reason; }

    friend bool operator==(const ColourError &a, const ColourError &b)
    {
        return a.m_kind == b.m_kind && a.m_count == b.m_count && a.m_reason == b.m_reason;
    }

private:
    ColourError(Kind kind, qint64 count, QString reason, QString message);

    Kind m_kind;
    qint64 m_count = 0;
    QString m_reason;
};
