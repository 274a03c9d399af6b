#include "WexaCore/Builds/Download.h"

#include "WexaCore/Builds/ReleaseError.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <functional>

namespace Download {

namespace {

QNetworkRequest request(const QUrl &url, const QByteArray &accept, int idleMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(idleMs);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!accept.isEmpty())
        request.setRawHeader("Accept", accept);
    return request;
}

// Awaits the reply's end, aborting it on cancel; throws for a failed or refused transfer.
QCoro::Task<void> finish(QNetworkReply *reply, bool checkStatus, std::shared_ptr<CancelFlag> cancel)
{
    QPointer<QNetworkReply> guard(reply);
    CancelFlag::Subscription subscription;
    if (cancel)
        subscription = CancelFlag::onCancel(cancel, [guard] {
            QMetaObject::invokeMethod(guard.data(), [guard] {
                if (guard)
                    guard->abort();
            });
        });
    if (!reply->isFinished()) {
        auto waiting = qCoro(reply).waitForFinished();
        co_await std::move(waiting);
    }
    if (cancel && cancel->isCancelled())
        throw TaskCancelled();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && (status == 0 || !checkStatus))
        throw ReleaseError(ReleaseError::Kind::transport,
            QStringLiteral("Cannot reach %1: %2").arg(reply->url().host(), reply->errorString()));
    if (checkStatus && (status < 200 || status > 299))
        throw ReleaseError(ReleaseError::Kind::badStatus,
            QStringLiteral("%1 answered with HTTP status %2.")
                .arg(reply->url().host())
                .arg(status));
}

} // namespace

QCoro::Task<QByteArray> bytes(
    QUrl url, QByteArray accept, int idleMs, bool checkStatus, std::shared_ptr<CancelFlag> cancel)
{
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(request(url, accept, idleMs)));
    auto finishing = finish(reply.get(), checkStatus, cancel);
    co_await std::move(finishing);
    co_return reply->readAll();
}

QCoro::Task<void> toFile(QUrl url, QString path, int idleMs, std::shared_ptr<CancelFlag> cancel)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReleaseError(ReleaseError::Kind::transport,
            QStringLiteral("Cannot write the download to \u201C%1\u201D.").arg(path));
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(request(url, {}, idleMs)));
    bool written = true;
    QObject::connect(
        reply.get(), &QNetworkReply::readyRead, reply.get(), [&file, &written, raw = reply.get()] {
            const QByteArray chunk = raw->readAll();
            written = written && file.write(chunk) == chunk.size();
        });
    std::exception_ptr failure;
    try {
        auto finishing = finish(reply.get(), true, cancel);
        co_await std::move(finishing);
        const QByteArray rest = reply->readAll();
        written = written && file.write(rest) == rest.size() && file.flush();
        if (!written)
            throw ReleaseError(ReleaseError::Kind::transport,
                QStringLiteral("Cannot write the download to \u201C%1\u201D.").arg(path));
    } catch (...) {
        failure = std::current_exception();
    }
    file.close();
    if (failure) {
        QFile::remove(path);
        std::rethrow_exception(failure);
    }
}

} // namespace Download
