#include "WexaCore/Agent/McpRequest.h"

#include <QList>

#include <charconv>

namespace {

QByteArray blanksTrimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

// The value of a header line whose name is `name` (lower case), or nullopt.
std::optional<QByteArray> headerValue(QByteArrayView line, QByteArrayView name)
{
    if (line.size() <= name.size() || line[name.size()] != ':')
        return std::nullopt;
    if (line.first(name.size()).toByteArray().toLower() != name)
        return std::nullopt;
    return blanksTrimmed(line.sliced(name.size() + 1));
}

} // namespace

McpRequest::Parsed McpRequest::parse(const QByteArray &received)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return {};
    const QList<QByteArray> lines = received.first(headEnd).split('\n');

    McpRequest request;
    const QList<QByteArray> words = lines.first().trimmed().simplified().split(' ');
    if (words.size() < 2 || words[0].isEmpty())
        return {Reading::malformed, std::nullopt};
    request.method = words[0];
    request.path = words[1];

    qint64 length = 0;
    QByteArray authorization;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line
            = QByteArrayView(lines[i]).chopped(lines[i].endsWith('\r') ? 1 : 0);
        if (const auto value = headerValue(line, "content-length")) {
            qint64 number = 0;
            const auto [end, failure]
                = std::from_chars(value->data(), value->data() + value->size(), number);
            length = failure == std::errc() && end == value->data() + value->size() ? number : 0;
            if (failure == std::errc::result_out_of_range)
                return {Reading::tooLarge, std::nullopt};
        } else if (const auto value = headerValue(line, "authorization")) {
            authorization = *value;
        } else if (const auto value = headerValue(line, "origin")) {
            request.origin = *value;
        } else if (const auto value = headerValue(line, "host")) {
            request.host = *value;
        }
    }
    if (length < 0)
        return {Reading::malformed, std::nullopt};
    if (length > bodyCap)
        return {Reading::tooLarge, std::nullopt};
    const qsizetype bodyStart = headEnd + 4;
    if (received.size() - bodyStart < length)
        return {};
    if (authorization.startsWith("Bearer "))
        request.token = authorization.sliced(7);
    request.body = received.sliced(bodyStart, length);
    return {Reading::complete, std::move(request)};
}
