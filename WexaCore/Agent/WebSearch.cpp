#include "WexaCore/Agent/WebSearch.h"

#include "WexaCore/Support/ModelError.h"
#include "WexaCore/Support/PerceivedText.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

constexpr auto patternOptions
    = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// The value of one attribute in an HTML tag's attribute text, or nullopt.
std::optional<QString> attribute(const QString &attributes, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch())
        return std::nullopt;
    return match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
}

const QRegularExpression &classAttribute()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re((?:^|\s)class\s*=\s*(?:"([^"]*)"|'([^']*)'))re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &hrefAttribute()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re((?:^|\s)href\s*=\s*(?:"([^"]*)"|'([^']*)'))re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

bool hasClass(const QString &attributes, const QString &name)
{
    const std::optional<QString> classes = attribute(attributes, classAttribute());
    return classes
        && classes->split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
               .contains(name);
}

// Text from the page as the agent gets it: one line, no control or format characters (which
// could hide or reorder what a reader sees), runs of white space as one space, bounded.
QString plainText(const QString &html, qsizetype cap)
{
    QString text = WebSearch::decodeEntities(WebSearch::stripTags(html));
    for (QChar &c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            c = QLatin1Char(' ');
    }
    text = text.simplified();
    return PerceivedText::length(text) > cap ? PerceivedText::left(text, cap) : text;
}

} // namespace

WebSearch::Fetch WebSearch::live()
{
    auto session = std::make_shared<QNetworkAccessManager>();
    return [session](QNetworkRequest request, QByteArray body) {
        return HttpFetch::post(session, std::move(request), std::move(body));
    };
}

QNetworkRequest WebSearch::request()
{
    QNetworkRequest request(QUrl(QStringLiteral("https://html.duckduckgo.com/html/")));
    request.setTransferTimeout(15000);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
        QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    request.setHeader(QNetworkRequest::UserAgentHeader,
        QByteArrayLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 "
                          "(KHTML, like Gecko) Version/17.0 Safari/605.1.15"));
    return request;
}

QByteArray WebSearch::formBody(const QString &query)
{
    return QByteArrayLiteral("q=") + QUrl::toPercentEncoding(query);
}

QCoro::Task<QList<SearchHit>> WebSearch::search(QString query, int count, Fetch fetch)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        throw ModelError::refused(QStringLiteral("The search query is empty."));
    const qsizetype length = PerceivedText::length(trimmed);
    if (length > queryCap)
        throw ModelError::refused(QStringLiteral("That query is %1 characters. Keep it under %2.")
                                      .arg(length)
                                      .arg(queryCap));
    count = qBound(1, count, resultsCap);

    HttpFetch::Answer answer;
    try {
        auto fetching = fetch(request(), formBody(trimmed));
        answer = co_await std::move(fetching);
    } catch (const std::exception &failure) {
        throw ModelError::refused(QStringLiteral("The search could not reach DuckDuckGo: ")
            + QString::fromUtf8(failure.what()));
    }
    const int status = answer.status.value_or(0);
    if (status != 200)
        throw ModelError::refused(
            QStringLiteral("DuckDuckGo answered %1. Nothing was read.").arg(status));
    if (answer.body.size() > bodyCap)
        throw ModelError::refused(
            QStringLiteral("DuckDuckGo sent %1 bytes, more than a result page. Nothing "
                           "was read.")
                .arg(answer.body.size()));

    const QList<SearchHit> hits = parseDuck(QString::fromUtf8(answer.body));
    if (hits.isEmpty())
        throw ModelError::refused(
            QStringLiteral("DuckDuckGo returned no results for \"%1\". Try other words.")
                .arg(trimmed));
    co_return hits.mid(0, count);
}

QList<SearchHit> WebSearch::parseDuck(const QString &html)
{
    static const QRegularExpression anchor(
        QStringLiteral(R"(<a(\s[^>]*)?>(.*?)</a\s*>)"), patternOptions);
    QList<SearchHit> hits;
    // The block of the last result link: whether it was kept, and whether it has its snippet.
    bool inKeptBlock = false;
    bool snippetTaken = false;
    QRegularExpressionMatchIterator it = anchor.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString attributes = match.captured(1);
        if (hasClass(attributes, QStringLiteral("result__a"))) {
            snippetTaken = false;
            const std::optional<QString> href = attribute(attributes, hrefAttribute());
            const std::optional<QString> url = href ? realURL(*href) : std::nullopt;
            inKeptBlock = url.has_value();
            if (inKeptBlock)
                hits.append({plainText(match.captured(2), titleCap), *url, QString()});
        } else if (hasClass(attributes, QStringLiteral("result__snippet"))) {
            if (inKeptBlock && !snippetTaken)
                hits.last().snippet = plainText(match.captured(2), snippetCap);
            snippetTaken = true;
        }
    }
    return hits;
}

QString WebSearch::stripTags(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString text = html;
    text.remove(tag);
    return text.trimmed();
}

QString WebSearch::decodeEntities(const QString &text)
{
    static const QRegularExpression reference(QStringLiteral(
        "&(?:(amp|lt|gt|quot|apos|nbsp|#39|#x27)|#(\\d{1,6})|#[xX]([0-9a-fA-F]{1,6}));"));
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), QLatin1Char('&')},
        {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},
        {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')},
        {QStringLiteral("#39"), QLatin1Char('\'')},
        {QStringLiteral("#x27"), QLatin1Char('\'')},
        {QStringLiteral("nbsp"), QLatin1Char(' ')},
    };
    QString decoded;
    decoded.reserve(text.size());
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        decoded.append(QStringView(text).mid(done, match.capturedStart() - done));
        done = match.capturedEnd();
        if (match.capturedLength(1) > 0) {
            decoded.append(named.value(match.captured(1)));
            continue;
        }
        const bool isDecimal = match.capturedLength(2) > 0;
        bool ok = false;
        const uint code
            = isDecimal ? match.captured(2).toUInt(&ok, 10) : match.captured(3).toUInt(&ok, 16);
        if (ok && code < 0x110000 && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t scalar = code;
            decoded.append(QString::fromUcs4(&scalar, 1));
        } else {
            decoded.append(match.captured(0));
        }
    }
    decoded.append(QStringView(text).mid(done));
    return decoded;
}

std::optional<QString> WebSearch::realURL(const QString &href)
{
    QString text = decodeEntities(href).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    if (text.startsWith(QLatin1String("//")))
        text.prepend(QStringLiteral("https:"));
    const QUrl link(text, QUrl::StrictMode);
    if (!link.isValid())
        return std::nullopt;
    QString target = text;
    const QUrlQuery query(link);
    if (query.hasQueryItem(QStringLiteral("uddg"))) {
        const QString value = query.queryItemValue(QStringLiteral("uddg"), QUrl::FullyDecoded);
        if (!value.isEmpty()) {
            if (!value.startsWith(QLatin1String("http")))
                return std::nullopt;
            target = value;
        }
    }
    // Only web addresses reach the agent: no javascript:, data:, file: or the like.
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return std::nullopt;
    return target;
}
