/*
 * A small HTTP server on the local machine that plays the OpenAI, Anthropic and Gemini chat APIs
 * for tests. serve() gathers one request per connection, records it and asks the test's route
 * function for a reply, which answer() sends whole or in timed pieces. refused() checks key,
 * headers and body by the rules of one API and yields an error reply or nothing; serve() does not
 * call it, so a route that wants these checks must do so. Everything runs on the event loop, which
 * has to keep turning while a client waits.
 */
#include "FakeProvider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Frames data as one HTTP chunk, with its size in hexadecimal: 26 bytes start with "1a". Empty
// data would give "0", which ends the body, so callers must pass at least one byte.
QByteArray chunk(const QByteArray &data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// The fields of Gemini's Schema type, as its API reference lists them.
const QSet<QString> &geminiSchemaFields()
{
    // Built once, on the first call, and shared by all later ones.
    static const QSet<QString> fields {"type", "format", "title", "description", "nullable", "enum",
        "items", "properties", "required", "minItems", "maxItems", "minProperties", "maxProperties",
        "minLength", "maxLength", "pattern", "minimum", "maximum", "anyOf", "propertyOrdering",
        "default", "example"};
    return fields;
}

// Returns the first problem found, or an empty string if the schema is acceptable. It calls itself
// for nested schemas, and where grows along the way, for example by ".properties", so that the
// message names the place.
QString geminiSchemaRefusal(const QJsonObject &schema, const QString &where)
{
    // Ordinary JSON Schema keywords that are not in the set, such as "additionalProperties" or
    // "$ref", are refused here.
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        if (!geminiSchemaFields().contains(it.key()))
            return "Invalid JSON payload received. Unknown name \"" + it.key() + "\" at '" + where
                + "': Cannot find field.";
    }
    // The type must be a single name, so a list such as ["string", "null"] is refused.
    if (schema.contains("type") && !schema.value("type").isString())
        return "Invalid value at '" + where + ".type'";
    const QJsonValue values = schema.value("enum");
    if (!values.isUndefined()) {
        // The type is compared in lower case, so "STRING" passes as well as "string". An enum
        // without a type is refused.
        if (schema.value("type").toString().toLower() != "string")
            return where + ".enum: only allowed for STRING type";
        for (const QJsonValue &value : values.toArray()) {
            if (!value.isString())
                return "Invalid value at '" + where + ".enum[0]' (TYPE_STRING)";
        }
    }
    // Without "properties" this is an empty object: the loop does nothing, and a name listed in
    // "required" is then refused below.
    const QJsonObject properties = schema.value("properties").toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (!it.value().isObject())
            return "Invalid value at '" + where + ".properties[" + it.key() + "].value'";
        const QString inner = geminiSchemaRefusal(it.value().toObject(), where + ".properties");
        if (!inner.isEmpty())
            return inner;
    }
    for (const QJsonValue &name : schema.value("required").toArray()) {
        if (!properties.contains(name.toString()))
            return where + ".required[0]: property is not defined";
    }
    if (schema.value("items").isObject())
        return geminiSchemaRefusal(schema.value("items").toObject(), where + ".items");
    return {};
}

// Returns the reason for refusing a chat request, or an empty string. Messages are checked in
// order, because a tool result is only valid after the call it answers.
QString openAIRefusal(const QJsonObject &body)
{
    if (!body.value("model").isString() || body.value("model").toString().isEmpty())
        return "you must provide a model parameter";
    const QJsonArray messages = body.value("messages").toArray();
    if (messages.isEmpty())
        return "[] is too short - 'messages'";
    // Ids of calls that have no answer yet. An assistant message with calls a and b adds both, and
    // a tool message for a removes a.
    QSet<QString> openCalls;
    for (const QJsonValue &entry : messages) {
        const QJsonObject message = entry.toObject();
        const QString role = message.value("role").toString();
        if (!QStringList {"system", "user", "assistant", "tool"}.contains(role))
            return "Invalid value: '" + role
                + "'. Supported values are: 'system', 'assistant', "
                  "'user', 'tool'.";
        if (role == "tool") {
            // remove() is false for an id that is not open, so an unknown id, a result before its
            // call and a second result for the same call are all refused.
            if (!openCalls.remove(message.value("tool_call_id").toString()))
                return "Invalid parameter: messages with role 'tool' must be a response to a "
                       "preceeding message with 'tool_calls'.";
        }
        for (const QJsonValue &call : message.value("tool_calls").toArray()) {
            const QJsonObject function = call.toObject().value("function").toObject();
            // The arguments must be text that holds JSON, not a JSON object.
            if (call.toObject().value("type") != "function"
                || !function.value("arguments").isString())
                return "Invalid tool call in messages.";
            openCalls.insert(call.toObject().value("id").toString());
        }
    }
    for (const QJsonValue &tool : body.value("tools").toArray()) {
        const QJsonObject function = tool.toObject().value("function").toObject();
        // A tool that takes no arguments still needs parameters of type "object".
        if (tool.toObject().value("type") != "function"
            || function.value("name").toString().isEmpty()
            || function.value("parameters").toObject().value("type") != "object")
            return "Invalid schema for function: tools must be functions with object parameters.";
    }
    return {};
}

// Returns the reason for refusing a messages request, or an empty string. Unlike in the OpenAI
// shape, tool results are blocks inside a message and must come in the very next one.
QString anthropicRefusal(const QJsonObject &body)
{
    if (!body.value("model").isString())
        return "model: Field required";
    // isDouble() is true for any JSON number, so it is the comparison that keeps out zero and
    // negative limits.
    if (!body.value("max_tokens").isDouble() || body.value("max_tokens").toInt() < 1)
        return "max_tokens: Field required";
    // The system prompt is a field of its own here; a message with the role "system" is refused
    // below.
    if (body.contains("system") && !body.value("system").isString())
        return "system: Input should be a valid string";
    const QJsonArray messages = body.value("messages").toArray();
    if (messages.isEmpty())
        return "messages: at least one message is required";
    // Ids of the tool uses in the message before the current one.
    QSet<QString> pendingUses;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QJsonObject message = messages.at(i).toObject();
        const QString role = message.value("role").toString();
        if (role != "user" && role != "assistant")
            return "messages: Unexpected role \"" + role + "\"";
        if (i == 0 && role != "user")
            return "messages: first message must use the \"user\" role";
        QSet<QString> results;
        for (const QJsonValue &entry : message.value("content").toArray()) {
            const QJsonObject block = entry.toObject();
            const QString type = block.value("type").toString();
            if (type == "text" && block.value("text").toString().isEmpty())
                return "messages: text content blocks must be non-empty";
            if (type == "tool_result")
                results.insert(block.value("tool_use_id").toString());
            if (type == "tool_use" && !block.value("input").isObject())
                return "messages.content.input: Input should be a valid dictionary";
        }
        // The sets must be equal: after uses a and b, a message with a result for a alone is
        // refused, and so is one with a further result c.
        if (!pendingUses.isEmpty() && results != pendingUses)
            return "messages: tool_use ids were found without tool_result blocks immediately after";
        // The reverse case, where results arrive although the previous message used no tool.
        if (pendingUses.isEmpty() && !results.isEmpty())
            return "messages: unexpected tool_use_id found in tool_result blocks";
        // Collected only after the checks above, so that a message's own tool uses count for the
        // next message and not for itself.
        pendingUses.clear();
        for (const QJsonValue &entry : message.value("content").toArray()) {
            if (entry.toObject().value("type") == "tool_use")
                pendingUses.insert(entry.toObject().value("id").toString());
        }
    }
    for (const QJsonValue &tool : body.value("tools").toArray()) {
        if (tool.toObject().value("input_schema").toObject().value("type") != "object")
            return "tools.0.custom.input_schema.type: Field required";
    }
    return {};
}

// Returns the reason for refusing a Gemini request, or an empty string. Calls and responses are
// matched by number and position, and by id only where the call had one.
QString geminiRefusal(const QJsonObject &body)
{
    const QJsonArray contents = body.value("contents").toArray();
    // The number of calls in the previous turn, which the current turn has to answer in full.
    qsizetype pendingCalls = 0;
    // The ids of the last model turn's calls, which their responses must carry back.
    QStringList pendingIDs;
    for (const QJsonValue &entry : contents) {
        const QJsonObject content = entry.toObject();
        const QString role = content.value("role").toString();
        if (role != "user" && role != "model")
            return "Please use a valid role: user, model.";
        const QJsonArray parts = content.value("parts").toArray();
        if (parts.isEmpty())
            return "contents.parts must not be empty.";
        qsizetype calls = 0;
        qsizetype responses = 0;
        QStringList ids;
        QStringList answered;
        for (const QJsonValue &part : parts) {
            const QJsonObject object = part.toObject();
            if (object.contains("functionCall")) {
                // Only the first call of a turn must carry the signature, so parallel calls after
                // it may come without one. The test works because calls is raised afterwards.
                if (calls == 0 && !object.contains("thoughtSignature"))
                    return "Function call is missing a thought_signature in functionCall parts.";
                ++calls;
                // A call without an id adds an empty string, so that positions in the list still
                // match the calls.
                ids.append(object.value("functionCall").toObject().value("id").toString());
            }
            if (object.contains("functionResponse")) {
                const QJsonObject response = object.value("functionResponse").toObject();
                if (response.value("name").toString().isEmpty()
                    || !response.value("response").isObject())
                    return "functionResponse needs a name and a response object.";
                ++responses;
                answered.append(response.value("id").toString());
            }
        }
        // After a turn with two calls, a turn with one response is refused, and so is a turn with
        // plain text only.
        if (pendingCalls > 0 && responses != pendingCalls)
            return "Please ensure that the number of function response parts is equal to the "
                   "number of function call parts of the function call turn.";
        // Responses have to come in the order of the calls. An empty id makes no demand on its
        // response.
        for (qsizetype i = 0; i < answered.size() && i < pendingIDs.size(); ++i) {
            if (!pendingIDs.at(i).isEmpty() && answered.at(i) != pendingIDs.at(i))
                return "The function response must carry the id of its function call.";
        }
        // Replaced on each turn, so a turn without calls sets the count to zero and the next turn
        // owes nothing.
        pendingCalls = calls;
        pendingIDs = ids;
    }
    for (const QJsonValue &tool : body.value("tools").toArray()) {
        for (const QJsonValue &declaration :
            tool.toObject().value("functionDeclarations").toArray()) {
            // A declaration without parameters gives an empty schema, which passes.
            const QString refusal
                = geminiSchemaRefusal(declaration.toObject().value("parameters").toObject(),
                    "tools[0].function_declarations[0].parameters");
            if (!refusal.isEmpty())
                return refusal;
        }
    }
    return {};
}

} // namespace

// A body that is not JSON, or whose top level is not an object, gives an empty object and no
// error.
QJsonObject FakeProvider::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// The piece size must be above zero for the body to go out in chunks, since answer() sends it
// whole otherwise. Status and content type keep their defaults.
FakeProvider::Answer FakeProvider::stream(QByteArray body, qsizetype pieceSize)
{
    Answer result;
    result.body = std::move(body);
    result.pieceSize = pieceSize;
    return result;
}

FakeProvider::Answer FakeProvider::json(int status, QByteArray body)
{
    Answer result;
    result.status = status;
    result.contentType = "application/json";
    result.body = std::move(body);
    return result;
}

FakeProvider::FakeProvider(QObject *parent)
    : QObject(parent)
{
    // No port is given, so the system picks a free one and several servers can run side by side.
    // base() reports the chosen port.
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can cover several waiting connections, so they are taken until none is left.
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

// The path is appended directly after the port, so it has to begin with a slash unless it is
// empty.
QString FakeProvider::base(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

// Reads one request from the socket and answers it. The bytes may arrive in any number of pieces,
// so each arrival adds to the buffer and parsing starts over until the request is complete.
void FakeProvider::serve(QTcpSocket *socket)
{
    // Shared with the handler below, so that it lives on from one arrival of data to the next.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // An empty line ends the headers; until it has arrived there is nothing to parse.
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        Request request;
        // Splitting at the line feed leaves a carriage return at the end of each line, which
        // trimmed() removes.
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        // A target such as "/v1/chat?alt=sse" is split into the path "/v1/chat" and the query
        // "alt=sse".
        const QUrl target(QString::fromUtf8(first.value(1)));
        request.path = target.path();
        request.query = target.query();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            // Names are stored in lower case, so lookups must use lower case too. Only the first
            // colon separates, so a value may contain others.
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                    lines.at(i).mid(colon + 1).trimmed());
        }
        // Without the header the body counts as empty. With the headers ending at byte 100 and a
        // length of 20, the request is complete at 124 bytes, 4 of them for the empty line.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer->size() < headEnd + 4 + length)
            return;
        request.body = buffer->mid(headEnd + 4, length);
        // Stops reading after one request. This must come before answer(), which connects the
        // socket's disconnected signal to this same object; a later call would remove that
        // connection too.
        socket->disconnect(this);
        // Recorded before the route runs, so the route already finds its request at the end of the
        // list.
        requests.append(request);
        answer(socket, route ? route(request) : json(404, "{}"));
    });
}

// Sends a reply and ends the connection as the reply asks. clientGone is emitted only if the
// connection ends before the server has finished.
void FakeProvider::answer(QTcpSocket *socket, const Answer &reply)
{
    const bool chunked = reply.pieceSize > 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status)
        + " Status\r\nContent-Type: " + reply.contentType + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // The client needs one of the two to find the end of the body: chunks that mark their own end,
    // or a length given in advance.
    head += chunked ? QByteArray("Transfer-Encoding: chunked\r\n\r\n")
                    : "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head);
    // Set just before the server closes the connection itself, so that the handler below can tell
    // this from a client that left early.
    auto complete = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, complete] {
        if (!*complete)
            Q_EMIT clientGone();
        socket->deleteLater();
    });
    if (!chunked) {
        *complete = true;
        socket->write(reply.body);
        // Closes only after the bytes still waiting have been written.
        socket->disconnectFromHost();
        return;
    }
    // One piece per turn of the event loop, so each reaches the client as its own read.
    auto offset = std::make_shared<qsizetype>(0);
    // The timer belongs to the socket and is deleted with it, so no piece is written to a socket
    // that is gone.
    auto timer = new QTimer(socket);
    timer->setInterval(1);
    // The reply is captured by value, because the timer goes on firing after answer() has
    // returned.
    connect(timer, &QTimer::timeout, socket, [socket, reply, offset, timer, complete] {
        if (*offset < reply.body.size()) {
            // mid() stops at the end of the body: 10 bytes in pieces of 4 go out as 4, 4 and 2.
            socket->write(chunk(reply.body.mid(*offset, reply.pieceSize)));
            *offset += reply.pieceSize;
            return;
        }
        // Stopped first, so that the ending below is carried out once and not on each further
        // tick.
        timer->stop();
        switch (reply.end) {
        case Answer::End::close:
            *complete = true;
            // A chunk of size zero marks the regular end of the body.
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
            break;
        case Answer::End::cutOff:
            *complete = true;
            // Announces 31 bytes (hexadecimal 1f) but sends 12, so the client loses the connection
            // in the middle of a chunk.
            socket->write("1f\r\ndata: {\"choi");
            // abort() discards what is still waiting to be written, so the broken chunk has to be
            // pushed out first.
            socket->flush();
            socket->abort();
            break;
        // Nothing more is sent and the flag stays false, so clientGone is emitted once the client
        // gives up.
        case Answer::End::holdOpen:
            break;
        }
    });
    timer->start();
}

// Returns the reason for refusing a request, or an empty string. What all three APIs share is
// checked first, so the checks for each shape can rely on a body that parses.
QString FakeProvider::refusal(Shape shape, const Request &request)
{
    if (request.method != "POST")
        return "Method not allowed.";
    // The comparison is exact, so a value with an added charset is refused.
    if (request.headers.value("content-type") != "application/json")
        return "Content-Type must be application/json.";
    if (QJsonDocument::fromJson(request.body).isNull())
        return "We could not parse the JSON body of your request.";
    if (request.query.contains("key="))
        return "API keys do not belong in the URL.";
    const QJsonObject body = request.json();
    switch (shape) {
    case Shape::openAI:
        return openAIRefusal(body);
    case Shape::anthropic:
        return anthropicRefusal(body);
    case Shape::gemini:
        // Gemini chooses streaming through the URL and not through a field in the body, so path
        // and query are checked here. The query must be exactly this one parameter.
        if (request.query != "alt=sse" || !request.path.endsWith(":streamGenerateContent"))
            return "Streaming is read with :streamGenerateContent?alt=sse.";
        return geminiRefusal(body);
    }
    // Each case above returns, so this point is not reached for a valid shape.
    Q_UNREACHABLE();
}

// Returns an error reply for a bad request, or nothing, in which case the route gives its own
// reply. The key is checked before the body, so a request with both wrong gets the 401.
std::optional<FakeProvider::Answer> FakeProvider::refused(
    Shape shape, const QByteArray &key, const Request &request)
{
    // Each API takes the key in a different header. mid(7) cuts off "Bearer " with its blank; a
    // missing header gives an empty key.
    const QByteArray given = shape == Shape::openAI ? request.headers.value("authorization").mid(7)
        : shape == Shape::anthropic                 ? request.headers.value("x-api-key")
                                                    : request.headers.value("x-goog-api-key");
    // Checked before the key, so a missing version gives a 400 even if the key is wrong too.
    if (shape == Shape::anthropic && request.headers.value("anthropic-version") != "2023-06-01")
        return json(400,
            "{\"type\":\"error\",\"error\":{\"type\":\"invalid_request_error\","
            "\"message\":\"anthropic-version: header is required\"}}");
    if (given != key)
        return json(401,
            "{\"error\":{\"message\":\"Incorrect API key provided: " + given
                + "\",\"type\":\"invalid_request_error\"}}");
    const QString why = refusal(shape, request);
    if (why.isEmpty())
        return std::nullopt;
    // Built as a JSON document because the reason can contain quotes, which have to be escaped.
    return json(400,
        QJsonDocument(QJsonObject {{"error", QJsonObject {{"message", why}}}})
            .toJson(QJsonDocument::Compact));
}
