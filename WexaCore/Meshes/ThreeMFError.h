#pragma once

#include "WexaCore/Support/Error.h"

// Every failure of reading a 3MF package: the ZIP container, the model part, and its limits.
class ThreeMFError : public TolvanError
{
public:
    enum class Kind {
        notAZip,
        entryMissing,
        entryTooLarge,
        tooManyEntries,
        unsupported,
        brokenModel,
        tooManyTriangles,
        tooManyColours,
    };

    // `reason` is a finished clause: "its directory is truncated."
    static ThreeMFError notAZip(const QString &reason);
    static ThreeMFError entryMissing(const QString &name);
    static ThreeMFError entryTooLarge(qint64 bytes);
    static ThreeMFError tooManyEntries(qint64 count);
    static ThreeMFError unsupported(const QString &reason);
    static ThreeMFError brokenModel(const QString &reason);
    // brokenModel for an archive entry whose deflate stream is damaged or ends short, and for
    // one whose bytes are not what its directory entry says.
    static ThreeMFError notExpanded(const QString &entry);
    static ThreeMFError wrongChecksum(const QString &entry);
    static ThreeMFError tooManyTriangles(qint64 count);
    static ThreeMFError tooManyColours(qint64 count);

    Kind kind() const { return m_kind; }
    // The reason or entry name of the cases that carry text, empty otherwise.
    const QString &text() const { return m_text; }
    // The count of the cases that carry one, 0 otherwise.
    qint64 count() const { return m_count; }

    friend bool operator==(const ThreeMFError &a, const ThreeMFError &b)
    {
        return a.m_kind == b.m_kind && a.m_text == b.m_text && a.m_count == b.m_count;
    }

private:
    ThreeMFError(Kind kind, QString text, qint64 count, QString message);

    Kind m_kind;
    QString m_text;
    qint64 m_count = 0;
};
