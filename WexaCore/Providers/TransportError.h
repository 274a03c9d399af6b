#pragma once

#include "WexaCore/Support/Error.h"

#include <QNetworkReply>
#include <QString>

// The network itself failed (no connection, time-out, a connection cut mid-reply): passed to
// the caller as the network layer reported it, with no retry.
class TransportError : public TolvanError
{
public:
    TransportError(QNetworkReply::NetworkError code, const QString &description)
        : TolvanError(QStringLiteral("The connection to the provider failed: ") + description
            + QStringLiteral("."))
        , m_code(code)
    { }

    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};
