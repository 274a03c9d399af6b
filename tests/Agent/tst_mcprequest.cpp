#include "WexaCore/Agent/McpRequest.h"

#include "TolvanTest.h"

Q_DECLARE_METATYPE(McpRequest::Reading)

class McpRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<McpRequest::Reading>("reading");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("body");
        using R = McpRequest::Reading;
        QTest::newRow("no end of head") << QByteArray("POST /mcp HTTP/1.1\r\nHost: a\r\n")
                                        << R::incomplete << QByteArray() << QByteArray();
        QTest::newRow("body still coming")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc") << R::incomplete
            << QByteArray() << QByteArray();
        QTest::newRow("whole, bytes beyond ignored") << QByteArray(
            "POST /mcp HTTP/1.1\r\nContent-Length: 3\r\nAuthorization: Bearer t0k\r\n\r\nabcdef")
                                                     << R::complete << QByteArray("t0k")
                                                     << QByteArray("abc");
        QTest::newRow("no length is no body") << QByteArray("POST /mcp HTTP/1.1\r\n\r\nabc")
                                              << R::complete << QByteArray() << QByteArray();
        QTest::newRow("a length that is no number reads as 0")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 3x\r\n\r\nabc") << R::complete
            << QByteArray() << QByteArray();
        QTest::newRow("blanks around values") << QByteArray(
            "POST /mcp HTTP/1.1\r\ncontent-length:\t 2 \r\nauthorization:  Bearer a b \r\n\r\nxy")
                                              << R::complete << QByteArray("a b")
                                              << QByteArray("xy");
        QTest::newRow("the scheme in any letter case")
            << QByteArray("POST /mcp HTTP/1.1\r\nAuthorization: bEARER abc\r\n\r\n") << R::complete
            << QByteArray("abc") << QByteArray();
        QTest::newRow("a scheme that only begins like bearer")
            << QByteArray("POST /mcp HTTP/1.1\r\nAuthorization: Bearerabc\r\n\r\n") << R::complete
            << QByteArray() << QByteArray();
        const QByteArray chunkedHead = "POST /mcp HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("chunks with extensions and a trailer")
            << (chunkedHead + "3\r\nabc\r\n2 ;x=y\r\nde\r\n0\r\nX-Sum: 5\r\n\r\nextra")
            << R::complete << QByteArray() << QByteArray("abcde");
        QTest::newRow("chunked whatever the length says")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: "
                          "Chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n")
            << R::complete << QByteArray() << QByteArray("0123456789");
        QTest::newRow("a chunk still coming")
            << (chunkedHead + "3\r\nab") << R::incomplete << QByteArray() << QByteArray();
        QTest::newRow("no end after the last chunk")
            << (chunkedHead + "3\r\nabc\r\n0\r\n") << R::incomplete << QByteArray() << QByteArray();
        QTest::newRow("a chunk size that is no number")
            << (chunkedHead + "x3\r\nabc\r\n0\r\n\r\n") << R::malformed << QByteArray()
            << QByteArray();
        QTest::newRow("a chunk longer than its size")
            << (chunkedHead + "3\r\nabcd\r\n0\r\n\r\n") << R::malformed << QByteArray()
            << QByteArray();
        QTest::newRow("another transfer coding")
            << QByteArray("POST /mcp HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n")
            << R::malformed << QByteArray() << QByteArray();
        const QByteArray half(McpRequest::bodyCap / 2, 'c');
        QTest::newRow("chunks up to the cap")
            << (chunkedHead + "80000\r\n" + half + "\r\n80000\r\n" + half + "\r\n0\r\n\r\n")
            << R::complete << QByteArray() << half + half;
        QTest::newRow("chunks over the cap") << (chunkedHead + "80000\r\n" + half + "\r\n80001\r\n")
                                             << R::tooLarge << QByteArray() << QByteArray();
        QTest::newRow("a chunk size past 64 bits") << (chunkedHead + "10000000000000000\r\n")
                                                   << R::tooLarge << QByteArray() << QByteArray();
        QTest::newRow("a name that only begins like one")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Lengthy: 3\r\n\r\nabc") << R::complete
            << QByteArray() << QByteArray();
        QTest::newRow("exactly the cap")
            << (QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n")
                   + QByteArray(1048576, 'b'))
            << R::complete << QByteArray() << QByteArray(1048576, 'b');
        QTest::newRow("over the cap")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n") << R::tooLarge
            << QByteArray() << QByteArray();
        QTest::newRow("a length past 64 bits")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n")
            << R::tooLarge << QByteArray() << QByteArray();
        QTest::newRow("negative length")
            << QByteArray("POST /mcp HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << R::malformed
            << QByteArray() << QByteArray();
        QTest::newRow("one word only")
            << QByteArray("POST\r\n\r\n") << R::malformed << QByteArray() << QByteArray();
    }
    void parse()
    {
        QFETCH(QByteArray, received);
        QFETCH(McpRequest::Reading, reading);
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, body);
        const McpRequest::Parsed parsed = McpRequest::parse(received);
        QCOMPARE(parsed.reading, reading);
        QCOMPARE(parsed.request.has_value(), reading == McpRequest::Reading::complete);
        if (!parsed.request)
            return;
        QCOMPARE(parsed.request->method, QByteArray("POST"));
        QCOMPARE(parsed.request->path, QByteArray("/mcp"));
        QCOMPARE(parsed.request->token, token);
        QCOMPARE(parsed.request->body, body);
    }

    void originAndHostKept()
    {
        const McpRequest::Parsed parsed
            = McpRequest::parse("GET  /mcp?x   HTTP/1.1\r\nHost: 127.0.0.1:9\r\nORIGIN: "
                                "http://a\r\nOrigin: http://b\r\n\r\n");
        QVERIFY(parsed.request);
        QCOMPARE(parsed.request->method, QByteArray("GET"));
        QCOMPARE(parsed.request->path, QByteArray("/mcp?x"));
        QCOMPARE(parsed.request->hosts, QByteArrayList {"127.0.0.1:9"});
        QCOMPARE(parsed.request->origins, (QByteArrayList {"http://a", "http://b"}));
        QCOMPARE(McpRequest::parse("GET /mcp HTTP/1.1\r\n\r\n").request->origins, QByteArrayList());
    }
};

TOLVAN_TEST_MAIN(McpRequestTest)
#include "tst_mcprequest.moc"
