/*
 * Converts a search hit to a JSON object and back under the same three keys, and prints it for
 * debugging.
 */
#include "WexaCore/Agent/SearchHit.h"

QJsonObject SearchHit::toJson() const
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("url"), url},
        {QStringLiteral("snippet"), snippet}};
}

std::optional<SearchHit> SearchHit::fromJson(const QJsonObject &object)
{
    const QJsonValue title = object.value(QStringLiteral("title"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue snippet = object.value(QStringLiteral("snippet"));
    // A missing key gives an undefined value, which is not a string either, so this one test
    // covers both; empty text passes.
    if (!title.isString() || !url.isString() || !snippet.isString())
        return std::nullopt;
    return SearchHit {title.toString(), url.toString(), snippet.toString()};
}

QDebug operator<<(QDebug debug, const SearchHit &hit)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "SearchHit(" << hit.title << ", " << hit.url << ", " << hit.snippet << ')';
    return debug;
}
