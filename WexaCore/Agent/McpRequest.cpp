/*
 * Turns the bytes received so far on a connection into one HTTP request, or says why there is none
 * yet. Nothing is kept between calls: each starts again at the first byte, finds the end of the
 * head, reads the request line and headers, then takes the body in chunks or by length. A transfer
 * coding wins over a length. Running out of bytes gives incomplete, so a later call with more can
 * succeed, while more bytes would not change malformed or tooLarge.
 */
#include "WexaCore/Agent/McpRequest.h"

#include <QList>

#include <charconv>
#include <vector>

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
    // The size is tested first so that looking for the colon stays within the line. The colon must
    // follow the name directly: "host : a" does not match "host".
    if (line.size() <= name.size() || line[name.size()] != ':')
        return std::nullopt;
    if (line.first(name.size()).toByteArray().toLower() != name)
        return std::nullopt;
    return blanksTrimmed(line.sliced(name.size() + 1));
}

// The credentials of an Authorization value whose scheme is Bearer in any letter case.
QByteArray bearerToken(const QByteArray &authorization)
{
    constexpr QByteArrayView scheme = "bearer";
    // The scheme has 6 characters, so in "Bearer abc" index 6 is the space, and the slice from
    // there, trimmed, is "abc". A value of "Bearer" alone gives an empty token.
    if (authorization.size() <= scheme.size() || authorization[scheme.size()] != ' '
        || authorization.first(scheme.size()).toLower() != scheme)
        return {};
    return blanksTrimmed(QByteArrayView(authorization).sliced(scheme.size()));
}

struct Dechunked
{
    McpRequest::Reading reading = McpRequest::Reading::incomplete;
    QByteArray body;
};

// Joins the chunks of a chunked body that begins at `bytes`: size lines in hexadecimal (their
// extensions ignored), each chunk's data and line end, the zero-size last chunk and the trailer
// lines up to an empty one (ignored). The body is copied only once it is whole, since a request
// is read again from its start at every piece that comes.
Dechunked dechunk(QByteArrayView bytes)
{
    using Reading = McpRequest::Reading;
    // Views into the received bytes, which must stay unchanged until the chunks are joined.
    std::vector<QByteArrayView> chunks;
    qsizetype total = 0;
    qsizetype at = 0;
    for (;;) {
        const qsizetype lineEnd = bytes.indexOf("\r\n", at);
        if (lineEnd < 0)
            return {};
        QByteArrayView size = bytes.sliced(at, lineEnd - at);
        if (const qsizetype extension = size.indexOf(';'); extension >= 0)
            size = size.first(extension);
        const QByteArray digits = blanksTrimmed(size);
        quint64 length = 0;
        // Base 16 without a prefix: "1A;x=y" was cut to "1A" and gives 26, while "0x10" stops at
        // the x and is malformed.
        const auto [end, failure]
            = std::from_chars(digits.data(), digits.data() + digits.size(), length, 16);
        if (failure == std::errc::result_out_of_range)
            return {Reading::tooLarge, {}};
        if (digits.isEmpty() || failure != std::errc() || end != digits.data() + digits.size())
            return {Reading::malformed, {}};
        // The total never passes bodyCap, so the subtraction cannot go negative. With 1048000
        // bytes counted, 576 remain: a size of 240 (576) fits and 241 (577) does not. The bound
        // also keeps the casts and sums below from overflowing.
        if (length > quint64(McpRequest::bodyCap - total))
            return {Reading::tooLarge, {}};
        at = lineEnd + 2;
        if (length == 0)
            break;
        // Waits for the data and its line end together, so the slices below stay in range.
        if (bytes.size() - at < qsizetype(length) + 2)
            return {};
        if (bytes.sliced(at + qsizetype(length), 2) != "\r\n")
            return {Reading::malformed, {}};
        chunks.push_back(bytes.sliced(at, qsizetype(length)));
        total += qsizetype(length);
        at += qsizetype(length) + 2;
    }
    for (;;) {
        const qsizetype lineEnd = bytes.indexOf("\r\n", at);
        if (lineEnd < 0)
            return {};
        // When this is the first line after the zero-size chunk, there is no trailer at all.
        if (lineEnd == at) {
            Dechunked result {Reading::complete, {}};
            result.body.reserve(total);
            for (const QByteArrayView chunk : chunks)
                result.body.append(chunk);
            return result;
        }
        at = lineEnd + 2;
    }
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
    std::optional<QByteArray> transferCoding;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting at the line feed leaves a carriage return on the line. The last header has
        // none, because the head was cut before it.
        const QByteArrayView line
            = QByteArrayView(lines[i]).chopped(lines[i].endsWith('\r') ? 1 : 0);
        if (const auto value = headerValue(line, "content-length")) {
            qint64 number = 0;
            const auto [end, failure]
                = std::from_chars(value->data(), value->data() + value->size(), number);
            // The whole value must be digits with an optional minus: "12abc" stops early and
            // counts as 0.
            length = failure == std::errc() && end == value->data() + value->size() ? number : 0;
            if (failure == std::errc::result_out_of_range)
                return {Reading::tooLarge, std::nullopt};
        } else if (const auto value = headerValue(line, "transfer-encoding")) {
            transferCoding = value->toLower();
        } else if (const auto value = headerValue(line, "authorization")) {
            authorization = *value;
        } else if (const auto value = headerValue(line, "origin")) {
            request.origins.append(*value);
        } else if (const auto value = headerValue(line, "host")) {
            request.hosts.append(*value);
        }
    }
    request.token = bearerToken(authorization);
    const qsizetype bodyStart = headEnd + 4;
    if (transferCoding) {
        // Compared as a whole, so a list such as "gzip, chunked" is malformed too.
        if (*transferCoding != "chunked")
            return {Reading::malformed, std::nullopt};
        Dechunked chunked = dechunk(QByteArrayView(received).sliced(bodyStart));
        if (chunked.reading != Reading::complete)
            return {chunked.reading, std::nullopt};
        request.body = std::move(chunked.body);
        return {Reading::complete, std::move(request)};
    }
    if (length < 0)
        return {Reading::malformed, std::nullopt};
    // Judged by the declared length, before the body has to arrive.
    if (length > bodyCap)
        return {Reading::tooLarge, std::nullopt};
    // With the body starting at 100 and a length of 20, 115 bytes are still 5 short. Bytes beyond
    // the length are left out of the body.
    if (received.size() - bodyStart < length)
        return {};
    request.body = received.sliced(bodyStart, length);
    return {Reading::complete, std::move(request)};
}
