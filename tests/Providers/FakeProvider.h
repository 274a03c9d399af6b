#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

// A model provider on 127.0.0.1 for the tests: it reads each HTTP request, records it, checks
// it the way the real API of its wire shape does (headers, required fields, roles, tool schema
// form) and answers as the test's route says, as a stream of chunks, a JSON answer, a stream
// cut off mid-event, or a stream held open.
class FakeProvider : public QObject
{
    Q_OBJECT

public:
    enum class Shape { openAI, anthropic, gemini };

    struct Request
    {
        QByteArray method;
        QString path;
        QString query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QJsonObject json() const;
    };

    struct Answer
    {
        int status = 200;
        QByteArray contentType = "text/event-stream";
        // Sent after the content type, in order ("Retry-After", "20").
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Each piece of this many bytes goes out as its own chunk, a moment after the last.
        qsizetype pieceSize = 0;
        enum class End { close, cutOff, holdOpen } end = End::close;
    };

    static Answer stream(QByteArray body, qsizetype pieceSize = 7);
    static Answer json(int status, QByteArray body);

    explicit FakeProvider(QObject *parent = nullptr);

    // The base address a client uses, with the given path ("/v1").
    QString base(const QString &path) const;

    std::function<Answer(const Request &)> route;
    QList<Request> requests;

    // Why the real API would refuse the request, or empty, whatever key it carries.
    static QString refusal(Shape shape, const Request &request);
    // The API's own error answer for a refusal: 401 for a wrong key (its message quotes the
    // key whole, so tests see that it never reaches the user), else 400.
    static std::optional<Answer> refused(
        Shape shape, const QByteArray &key, const Request &request);

Q_SIGNALS:
    // A client closed its connection before the answer was complete.
    void clientGone();

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Answer &answer);

    QTcpServer m_server;
};
