#pragma once

#include "WexaCore/Support/Error.h"

// The paint regions of a mesh could not be built; what() is the sentence for the user.
class PaintError : public TolvanError
{
public:
    enum class Kind { tooManyTriangles, broken, empty };

    static PaintError tooManyTriangles(qint64 count);
    // `reason` is a finished clause: "a vertex is not a number."
    static PaintError broken(const QString &reason);
    static PaintError empty();

    Kind kind() const { return m_kind; }
    qint64 count() const { return m_count; }
    const QString &reason() const { return m_reason; }

    friend bool operator==(const PaintError &a, const PaintError &b)
    {
        return a.m_kind == b.m_kind && a.m_count == b.m_count && a.m_reason == b.m_reason;
    }

private:
    PaintError(Kind kind, qint64 count, QString reason, QString message);

    Kind m_kind;
    qint64 m_count = 0;
    QString m_reason;
};
