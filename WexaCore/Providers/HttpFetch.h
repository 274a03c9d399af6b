#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// One request whose whole answer is awaited: model lists, model details, output limits.
namespace HttpFetch {

struct Answer
{
    // None when the answer was not an HTTP response.
    std::optional<int> status;
    QByteArray body;

    bool succeeded() const { return status && *status >= 200 && *status <= 299; }
};

// The most an answer may hold: the largest model list of a provider is a few megabytes, and a
// server that sends without end must not fill the memory.
inline constexpr qint64 maxBody = 32 * 1024 * 1024;

// Whether a reply's error comes from the network (no connection, time-out, cut off) rather
// than from an HTTP status the server sent.
bool isTransportFailure(QNetworkReply::NetworkError error);

// Throws TransportError when the network fails or the answer grows past maxBody; an HTTP
// error status is an Answer.
QCoro::Task<Answer> get(std::shared_ptr<QNetworkAccessManager> session, QNetworkRequest request);
QCoro::Task<Answer> post(
    std::shared_ptr<QNetworkAccessManager> session, QNetworkRequest request, QByteArray body);

} // namespace HttpFetch
