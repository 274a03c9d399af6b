#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The base of the core's typed errors: what() is a whole sentence for the user.
// Each domain derives its own class so callers can tell a mesh failure from a refused write.
class TolvanError : public std::exception
{
public:
    explicit TolvanError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    { }

    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};
