#pragma once

#include "Provider.h"
#include "ProviderError.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// What an error answer tells beyond its status, read from the JSON error body its provider
// documents: the provider's own message, and the hints the advice rests on (a wait Gemini asks
// for, a key Gemini refuses with a 400). Request ids and the other details stay out.
namespace ErrorAnswer {

struct Reading
{
    // Empty when the body is not the provider's documented error, or holds no message.
    QString message;
    ErrorHints hints;
};

Reading read(Provider provider, const QByteArray &body);

// The wait a Retry-After header gives as a number of seconds, at least one; none for an
// HTTP date or anything else.
std::optional<std::chrono::seconds> retryAfter(const QByteArray &header);

} // namespace ErrorAnswer
