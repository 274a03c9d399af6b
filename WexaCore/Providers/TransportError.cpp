#include "WexaCore/Providers/TransportError.h"

TransportError TransportError::of(const QNetworkReply &reply, const QString &reason)
{
    return TransportError(
        kindOf(reply.error(), reply.request().transferTimeout() > 0), reply.error(), reason);
}

TransportError::Kind TransportError::kindOf(
    QNetworkReply::NetworkError code, bool hasTransferTimeout)
{
    switch (code) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::timedOut;
    case QNetworkReply::OperationCanceledError:
        return hasTransferTimeout ? Kind::timedOut : Kind::cancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return Kind::offline;
    default:
        return Kind::other;
    }
}
