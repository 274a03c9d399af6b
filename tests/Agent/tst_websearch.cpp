#include "WexaCore/Agent/WebSearch.h"

#include "Providers/FakeProvider.h"
#include "Providers/Settled.h"
#include "TolvanTest.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TOLVAN_FIXTURES "/Agent/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// A fetch that sends the prepared request, unchanged but for its address, to `base`.
WebSearch::Fetch towards(QString base)
{
    auto session = std::make_shared<QNetworkAccessManager>();
    return [session, base](QNetworkRequest request, QByteArray body) {
        QUrl url(base);
        url.setPath(request.url().path());
        request.setUrl(url);
        return HttpFetch::post(session, std::move(request), std::move(body));
    };
}

// A page of `count` results in the result page's markup, each with its snippet.
QByteArray pageOf(int count)
{
    QByteArray page = "<html><body><div id=\"links\" class=\"results\">\n";
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        page += "<div class=\"result results_links web-result \"><h2 class=\"result__title\">"
                "<a rel=\"nofollow\" class=\"result__a\" href=\"https://example.org/"
            + n + "\">Result " + n + "</a></h2><a class=\"result__snippet\" href=\"x\">Snippet " + n
            + "</a></div>\n";
    }
    return page + "</div></body></html>";
}

Settled<QList<SearchHit>> searched(const QString &query, int count, WebSearch::Fetch fetch)
{
    return QCoro::waitFor(settle(WebSearch::search(query, count, std::move(fetch))));
}

} // namespace

class WebSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One missing snippet leaves the others with their own result; script and file links never
    // reach the agent; the page's markup and invisible characters do not either.
    void parsesEachBlockOnItsOwn()
    {
        const QList<SearchHit> hits
            = WebSearch::parseDuck(QString::fromUtf8(fixture(u"duck-results.html"_s)));
        const QList<SearchHit> expected = {
            {u"The hull & minkowski \u2013 OpenSCAD Manual"_s,
                u"https://en.wikibooks.org/wiki/OpenSCAD_User_Manual?section=hull&lang=en"_s,
                u"Displays the convex hull of child nodes."_s},
            {u"Hull things on Thingiverse"_s, u"https://www.thingiverse.com/tag:hull"_s, QString()},
            {u"Odd &#xD800; and &#1234567; &lt;kept&gt;"_s,
                u"http://forum.openscad.org/hull-td1.html"_s,
                u"Use hull() around two spheres to get a capsule."_s},
            {u"Right txt.exe"_s, u"https://example.com/rtl"_s, u"Hidden marks gone"_s},
        };
        QCOMPARE(hits, expected);
    }

    void noResultsPage()
    {
        QVERIFY(
            WebSearch::parseDuck(QString::fromUtf8(fixture(u"duck-no-results.html"_s))).isEmpty());
    }

    void realURL_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("url");
        QTest::newRow("redirect after an escaped ampersand")
            << u"//duckduckgo.com/l/?uddg=https%3A%2F%2Fa.example%2Fp%3Fx%3D1&amp;rut=ab"_s
            << u"https://a.example/p?x=1"_s;
        QTest::newRow("plain https link")
            << u"https://b.example/page"_s << u"https://b.example/page"_s;
        QTest::newRow("plain http link") << u"http://b.example/"_s << u"http://b.example/"_s;
        QTest::newRow("redirect to a non-web address")
            << u"//duckduckgo.com/l/?uddg=mailto%3Aa%40b.c"_s << QString();
        QTest::newRow("redirect to a look-alike scheme")
            << u"//duckduckgo.com/l/?uddg=httpx%3A%2F%2Fc.example"_s << QString();
        QTest::newRow("redirect without a value")
            << u"//duckduckgo.com/l/?uddg&rut=1"_s << u"https://duckduckgo.com/l/?uddg&rut=1"_s;
        QTest::newRow("script link") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("data link") << u"data:text/html,hi"_s << QString();
        QTest::newRow("file link") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("relative link") << u"/l/?x=1"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void realURL()
    {
        QFETCH(QString, href);
        QFETCH(QString, url);
        QCOMPARE(WebSearch::realURL(href).value_or(QString()), url);
    }

    void decodeEntities_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("named") << u"&lt;a&gt; &quot;b&quot; &#39;c&#x27; &apos;d&nbsp;e &amp;"_s
                               << u"<a> \"b\" 'c' 'd e &"_s;
        QTest::newRow("decimal en dash") << u"1&#8211;2"_s << u"1\u20132"_s;
        QTest::newRow("hexadecimal either case") << u"&#x41;&#X42;&#x1F600;"_s << u"AB\U0001F600"_s;
        QTest::newRow("surrogate stays") << u"&#xD800;"_s << u"&#xD800;"_s;
        QTest::newRow("beyond Unicode stays") << u"&#x110000;"_s << u"&#x110000;"_s;
        QTest::newRow("seven digits stay") << u"&#1234567;"_s << u"&#1234567;"_s;
        QTest::newRow("decoded once") << u"&amp;lt;&amp;#60;"_s << u"&lt;&#60;"_s;
        QTest::newRow("unknown names stay") << u"&copy; &amp"_s << u"&copy; &amp"_s;
    }
    void decodeEntities()
    {
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QCOMPARE(WebSearch::decodeEntities(text), decoded);
    }

    void stripTags()
    {
        QCOMPARE(
            WebSearch::stripTags(u"  <b>bold</b> and <i class=\"x\">it</i>\n"_s), u"bold and it"_s);
    }

    void searchHitJson()
    {
        const SearchHit hit {u"T"_s, u"https://t.example"_s, QString()};
        QCOMPARE(SearchHit::fromJson(hit.toJson()), std::optional<SearchHit>(hit));
        QJsonObject missing = hit.toJson();
        missing.remove(u"snippet"_s);
        QCOMPARE(SearchHit::fromJson(missing), std::nullopt);
    }

    // The request as the result page takes it, sent over real HTTP to a saved page.
    void searchesOverHttp()
    {
        FakeProvider server;
        server.route = [](const FakeProvider::Request &) {
            FakeProvider::Answer answer = FakeProvider::json(200, fixture(u"duck-results.html"_s));
            answer.contentType = "text/html; charset=utf-8";
            return answer;
        };
        const auto settled
            = searched(u"  hull & minkowski + 100%\n"_s, 3, towards(server.base({})));
        QVERIFY2(settled.value, qPrintable(settled.error));
        QCOMPARE(settled.value->size(), 3);
        QCOMPARE(settled.value->at(1).url, u"https://www.thingiverse.com/tag:hull"_s);
        QCOMPARE(server.requests.size(), 1);
        const FakeProvider::Request &request = server.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, u"/html/"_s);
        QCOMPARE(request.headers.value("content-type"),
            QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        QVERIFY(request.headers.value("user-agent").startsWith("Mozilla/5.0"));
        QCOMPARE(request.body, QByteArray("q=hull%20%26%20minkowski%20%2B%20100%25"));
        QCOMPARE(
            QUrlQuery(QString::fromLatin1(request.body)).queryItemValue(u"q"_s, QUrl::FullyDecoded),
            u"hull & minkowski + 100%"_s);
        QCOMPARE(WebSearch::request().url(), QUrl(u"https://html.duckduckgo.com/html/"_s));
        QCOMPARE(WebSearch::request().transferTimeout(), 15000);
    }

    void counts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("hits");
        QTest::newRow("more than the cap") << 20 << 8;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -3 << 1;
        QTest::newRow("within") << 5 << 5;
    }
    void counts()
    {
        QFETCH(int, count);
        QFETCH(int, hits);
        FakeProvider server;
        server.route
            = [](const FakeProvider::Request &) { return FakeProvider::json(200, pageOf(12)); };
        const auto settled = searched(u"many"_s, count, towards(server.base({})));
        QVERIFY2(settled.value, qPrintable(settled.error));
        QCOMPARE(settled.value->size(), hits);
        QCOMPARE(settled.value->last().snippet, u"Snippet %1"_s.arg(hits));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("requests");
        const QByteArray results = pageOf(2);
        QTest::newRow("blank query")
            << u" \n\t"_s << 200 << results << u"The search query is empty."_s << 0;
        QTest::newRow("401 characters")
            << (u"  "_s + QString(401, u'q') + u" "_s) << 200 << results
            << u"That query is 401 characters. Keep it under 400."_s << 0;
        QTest::newRow("status 202 with results")
            << u"x"_s << 202 << results << u"DuckDuckGo answered 202. Nothing was read."_s << 1;
        QTest::newRow("too large a page")
            << u"x"_s << 200 << (results + QByteArray(WebSearch::bodyCap, ' '))
            << u"DuckDuckGo sent %1 bytes, more than a result page. Nothing was read."_s.arg(
                   results.size() + WebSearch::bodyCap)
            << 1;
        QTest::newRow("no results")
            << u" zzqxv "_s << 200 << fixture(u"duck-no-results.html"_s)
            << u"DuckDuckGo returned no results for \"zzqxv\". Try other words."_s << 1;
    }
    void refusals()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(int, requests);
        FakeProvider server;
        server.route = [status, body](const FakeProvider::Request &) {
            return FakeProvider::json(status, body);
        };
        const auto settled = searched(query, 3, towards(server.base({})));
        QCOMPARE(settled.error, error);
        QCOMPARE(server.requests.size(), requests);
    }

    void exactly400CharactersAndTheBodyCapAreTaken()
    {
        FakeProvider server;
        QByteArray page = pageOf(1);
        page += QByteArray(WebSearch::bodyCap - page.size(), ' ');
        server.route
            = [page](const FakeProvider::Request &) { return FakeProvider::json(200, page); };
        const auto settled = searched(QString(400, u'q'), 1, towards(server.base({})));
        QVERIFY2(settled.value, qPrintable(settled.error));
        QCOMPARE(settled.value->size(), 1);
    }

    void unreachable()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString base = u"http://127.0.0.1:%1"_s.arg(closed.serverPort());
        closed.close();
        const auto settled = searched(u"x"_s, 1, towards(base));
        QVERIFY2(settled.error.startsWith(u"The search could not reach DuckDuckGo: "_s),
            qPrintable(settled.error));
    }
};

TOLVAN_TEST_MAIN(WebSearchTest)
#include "tst_websearch.moc"
