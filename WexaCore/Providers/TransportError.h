#pragma once

#include "WexaCore/Support/Error.h"

#include <QNetworkReply>
#include <QString>

// The network itself failed (no connection, time-out, a connection cut mid-reply): passed to
// the caller as the network layer reported it, with no retry. Its kind tells the user's remedy
// apart: wait and try again, check the connection, nothing at all after a cancel.
class TransportError : public TolvanError
{
public:
    enum class Kind {
        // The server sent nothing for too long, or the whole reply took too long.
        timedOut,
        // The host could not be found or reached, or the connection was lost.
        offline,
        // The request was aborted from this side.
        cancelled,
        other
    };

    // `reason` is the network layer's own words, or the client's when it ended the request.
    TransportError(Kind kind, QNetworkReply::NetworkError code, const QString &reason)
        : TolvanError(QStringLiteral("The connection to the provider failed: ") + reason
            + QStringLiteral("."))
        , m_kind(kind)
        , m_code(code)
        , m_reason(reason)
    { }

    // The failure of a finished reply. An abort ends a reply with OperationCanceledError, and
    // so does the request's transfer time-out when it fires: with a time-out set it counts as
    // one, since the clients abort a request only after they have stopped listening to it.
    static TransportError of(const QNetworkReply &reply, const QString &reason);
    static Kind kindOf(QNetworkReply::NetworkError code, bool hasTransferTimeout);

    Kind kind() const { return m_kind; }
    QNetworkReply::NetworkError code() const { return m_code; }
    const QString &reason() const { return m_reason; }

private:
    Kind m_kind;
    QNetworkReply::NetworkError m_code;
    QString m_reason;
};
