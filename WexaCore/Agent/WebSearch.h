#pragma once

#include "WexaCore/Agent/SearchHit.h"
#include "WexaCore/Providers/HttpFetch.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// A web search for the agent through DuckDuckGo's HTML result page: one POST, the hits read out
// of the returned HTML. The page is untrusted text: each result block is read on its own, only
// http and https links are kept, and titles and snippets come out as plain, bounded text.
namespace WebSearch {

// The longest query, in characters, after trimming.
inline constexpr qsizetype queryCap = 400;
// The most hits one search gives.
inline constexpr int resultsCap = 8;
// The largest response body read, in bytes.
inline constexpr qsizetype bodyCap = 3000000;
// The longest title and snippet kept, in characters.
inline constexpr qsizetype titleCap = 300;
inline constexpr qsizetype snippetCap = 1000;

// Sends a prepared request with its body and gives the answer; throws when the network fails.
// Tests pass one that serves saved pages from a loopback server.
using Fetch = std::function<QCoro::Task<HttpFetch::Answer>(QNetworkRequest, QByteArray)>;

// The fetch that goes to the network, through a session of its own. Call on the main thread.
Fetch live();

// At most `count` hits (clamped to 1…resultsCap) for the query. Throws ModelError::refused with a
// sentence for the agent when the query is empty or too long, the page cannot be fetched, the
// answer is not a result page, or it holds no results.
QCoro::Task<QList<SearchHit>> search(QString query, int count, Fetch fetch);

// The POST to the result page for a query, and its form body.
QNetworkRequest request();
QByteArray formBody(const QString &query);

// Every hit on a result page, in page order. Each block, from one result link to the next, is
// read on its own: its snippet is the first snippet inside it, or empty.
QList<SearchHit> parseDuck(const QString &html);

// The text of an HTML fragment: tags removed, blanks at the ends trimmed.
QString stripTags(const QString &html);
// The named references &amp; &lt; &gt; &quot; &#39; &#x27; &apos; &nbsp; and decimal and
// hexadecimal references to Unicode scalar values, each decoded once, in one pass: "&amp;lt;"
// gives "&lt;", never "<". Anything else stays as written.
QString decodeEntities(const QString &text);
// The real address behind a result link's href (DuckDuckGo's redirect unwrapped), or nullopt
// when there is none or it is not an http or https address with a host.
std::optional<QString> realURL(const QString &href);

} // namespace WebSearch
