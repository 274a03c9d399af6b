#pragma once

#include "WexaCore/Support/Error.h"

// An install that failed: what happened, why, and what the user can do; what() is what + " " +
// next.
class InstallError : public TolvanError
{
public:
    InstallError(QString what, QString why, QString next)
        : TolvanError(what + QLatin1Char(' ') + next)
        , m_what(std::move(what))
        , m_why(std::move(why))
        , m_next(std::move(next))
    { }

    const QString &whatFailed() const { return m_what; }
    const QString &why() const { return m_why; }
    const QString &next() const { return m_next; }

private:
    QString m_what;
    QString m_why;
    QString m_next;
};
