#pragma once

#include "WexaCore/Providers/Provider.h"
#include "WexaCore/Providers/ProviderError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

// What an error answer tells beyond its status, read from the JSON error body its provider
// documents: the provider's own message, and the hints the advice rests on (a wait Gemini asks
// for, a key Gemini or Grok refuses with a 400, the error's own type or code). Request ids and
// the other details stay out.
namespace ErrorAnswer {

struct Reading
{
    // Empty when the body is not the provider's documented error, or holds no message.
    QString message;
    ErrorHints hints;
};

Reading read(Provider provider, const QByteArray &body);

// The HTTP status an error object stands for by its own number or name, for an error that
// arrives inside a stream after the status 200: Gemini's and OpenRouter's numeric "code",
// Anthropic's "type" (overloaded_error is 529), Gemini's "status" (UNAVAILABLE is 503), the
// "code" of the OpenAI shape (server_error is 500). 0 when it names none.
int statusOf(const QJsonObject &error);

// The text of an answer that holds no message of the provider's, fit to be shown. A page of
// markup (a proxy's "502 Bad Gateway") gives its title, or without one its first line of plain
// text when that is short, else nothing; any other text stays as it is.
QString readable(const QString &text);

// The wait a Retry-After header gives as a number of seconds, at least one; none for an
// HTTP date or anything else.
std::optional<std::chrono::seconds> retryAfter(const QByteArray &header);

} // namespace ErrorAnswer
