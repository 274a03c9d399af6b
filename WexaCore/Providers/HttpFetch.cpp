#include "WexaCore/Providers/HttpFetch.h"

#include "WexaCore/Providers/TransportError.h"

#include <qcoro/qcoronetworkreply.h>

namespace HttpFetch {

namespace {

QCoro::Task<Answer> await(std::shared_ptr<QNetworkAccessManager> session, QNetworkReply *raw)
{
    // The session stays alive in this frame for as long as its reply runs.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        raw, [](QNetworkReply *r) { r->deleteLater(); });
    const auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
        [tooLarge, r = reply.get()](qint64 received, qint64) {
            if (received > maxBody && !*tooLarge) {
                *tooLarge = true;
                r->abort();
            }
        });
    QNetworkReply *const pending = reply.get();
    co_await pending;
    if (*tooLarge)
        throw TransportError(TransportError::Kind::other, QNetworkReply::UnknownContentError,
            QStringLiteral("the answer was larger than %1 MB").arg(maxBody / (1024 * 1024)));
    if (isTransportFailure(reply->error()))
        throw TransportError::of(*reply, reply->errorString());
    Answer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        answer.status = status.toInt();
    answer.body = reply->readAll();
    Q_UNUSED(session);
    co_return answer;
}

} // namespace

bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // Qt numbers network and proxy failures below 200; the other codes stand for an HTTP
    // status the server did send, except the two protocol failures of a broken answer.
    return error != QNetworkReply::NoError
        && (error < QNetworkReply::ContentAccessDenied
            || error == QNetworkReply::ProtocolUnknownError
            || error == QNetworkReply::ProtocolFailure);
}

QCoro::Task<Answer> get(std::shared_ptr<QNetworkAccessManager> session, QNetworkRequest request)
{
    QNetworkReply *reply = session->get(request);
    auto fetching = await(std::move(session), reply);
    co_return co_await std::move(fetching);
}

QCoro::Task<Answer> post(
    std::shared_ptr<QNetworkAccessManager> session, QNetworkRequest request, QByteArray body)
{
    QNetworkReply *reply = session->post(request, body);
    auto fetching = await(std::move(session), reply);
    co_return co_await std::move(fetching);
}

} // namespace HttpFetch
