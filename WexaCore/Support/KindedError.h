#pragma once

#include "WexaCore/Support/Error.h"

#include <QString>

// A typed error of a few kinds that keeps what its sentence was made from: the kind, the count
// the sentence names and the clause it gives as the reason, so two errors that say the same
// thing compare equal. what() is the sentence.
template <typename Kind> class KindedError : public TolvanError
{
public:
    Kind kind() const { return m_kind; }
    qint64 count() const { return m_count; }
    const QString &reason() const { return m_reason; }

    friend bool operator==(const KindedError &a, const KindedError &b)
    {
        return a.m_kind == b.m_kind && a.m_count == b.m_count && a.m_reason == b.m_reason;
    }

protected:
    KindedError(Kind kind, qint64 count, QString reason, QString message)
        : TolvanError(std::move(message))
        , m_kind(kind)
        , m_count(count)
        , m_reason(std::move(reason))
    { }

private:
    Kind m_kind;
    qint64 m_count = 0;
    QString m_reason;
};
