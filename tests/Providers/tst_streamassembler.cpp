#include "TolvanTest.h"

#include "WexaCore/Providers/ErrorBody.h"
#include "WexaCore/Providers/EventLines.h"
#include "WexaCore/Providers/ProviderClient.h"
#include "WexaCore/Providers/StreamAssembler.h"

#include <QFile>

#include <unistd.h>

namespace {

// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

class StreamAssemblerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesSurviveEverySplit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF and CR LF")
            << QByteArray("data: a\r\ndata: b\rdata: c\n\ndata: d")
            << QStringList {"data: a", "data: b", "data: c", "data: d"};
        QTest::newRow("separators inside a string are text")
            << QString::fromUtf8("data: {\"t\":\"x\u2028y\u2029z\u0085w\"}\n").toUtf8()
            << QStringList {QString::fromUtf8("data: {\"t\":\"x\u2028y\u2029z\u0085w\"}")};
        QTest::newRow("four-byte characters")
            << QString::fromUtf8("data: 🦊 grün\r\n✓\n").toUtf8()
            << QStringList {QString::fromUtf8("data: 🦊 grün"), QString::fromUtf8("✓")};
        QTest::newRow("vertical tab and form feed stay")
            << QByteArray("a\vb\fc\n") << QStringList {"a\vb\fc"};
    }

    void linesSurviveEverySplit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        // Every way of cutting the bytes into two network reads gives the same lines.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            EventLines splitter;
            QStringList got = splitter.push(bytes.left(cut));
            got += splitter.push(bytes.mid(cut));
            got += splitter.finish();
            QCOMPARE(got, lines);
        }
    }

    void linesStopPastTheCap_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("overflowed");
        const qsizetype cap = EventLines::maxLine;
        QTest::newRow("a line of the cap is whole")
            << "data: a\n" + QByteArray(cap, 'x') + "\nb"
            << QStringList {"data: a", QString(cap, 'x'), "b"} << false;
        QTest::newRow("a broken line past the cap ends it")
            << "data: a\n" + QByteArray(cap + 1, 'x') + "\nb\n"
            << QStringList {"data: a"} << true;
        QTest::newRow("an unbroken line past the cap ends it")
            << "data: a\r" + QByteArray(cap + 1, 'x') << QStringList {"data: a"} << true;
    }

    void linesStopPastTheCap()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(bool, overflowed);
        // Whole, and in reads of 64 KiB, as the network may hand the bytes over.
        for (const qsizetype read : {bytes.size(), qsizetype(65536)}) {
            EventLines splitter;
            QStringList got;
            for (qsizetype at = 0; at < bytes.size(); at += read)
                got += splitter.push(bytes.mid(at, read));
            got += splitter.finish();
            QCOMPARE(got, lines);
            QCOMPARE(splitter.overflowed(), overflowed);
            if (overflowed)
                QVERIFY(splitter.push("more\n").isEmpty());
        }
    }

    void anEndlessLineHoldsLittleMemory()
    {
        // 256 MiB without a line break, in reads of 1 MiB: without the cap all of it is held.
        const QByteArray read(1024 * 1024, 'x');
        const qint64 before = residentBytes();
        QVERIFY(before > 0);
        EventLines splitter;
        for (int i = 0; i < 256; ++i)
            QVERIFY(splitter.push(read).isEmpty());
        const qint64 grown = residentBytes() - before;
        QVERIFY2(grown < 32 * 1024 * 1024, qPrintable(QString::number(grown)));
        QVERIFY(splitter.overflowed());
        QVERIFY(splitter.finish().isEmpty());
    }

    void errorBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("three lines joined")
            << QByteArray("{\n  \"error\": \"bad\"\n}\n") << "{\n  \"error\": \"bad\"\n}";
        QTest::newRow("one long line whole") << QByteArray(5000, 'x') << QString(5000, 'x');
        QTest::newRow("stops past 600")
            << QByteArray(700, 'a') + "\n" + QByteArray(10, 'b') << QString(700, 'a');
        QTest::newRow("empty") << QByteArray(" \r\n ") << QString();
        QTest::newRow("a line past the cap ends with a sentence")
            << "{\n" + QByteArray(EventLines::maxLine + 1, 'x') + "\n}"
            << "{\nThe reply held a line of more than 4 MiB. Stopped.";
    }

    void errorBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(ProviderClient::body(body), text);
    }

    void assembles_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("failure");

        QTest::newRow("openai fragments first seen first")
            << "openai"
            << QStringList {"data: "
                            "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":1,\"id\":\"b\","
                            "\"function\":{\"name\":\"two\",\"arguments\":\"{\\\"x\\\"\"}}]}}]}",
                   "data: "
                   "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"id\":\"a\",\"function\":{\"name\":"
                   "\"one\"}},{\"index\":1,\"id\":\"\",\"function\":{\"arguments\":\":1}\"}}]}}]}",
                   "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"tool_calls\"}]}",
                   "data: [DONE]"}
            << QStringList {"call b two {\"x\":1}", "call a one {}"} << QString();
        QTest::newRow("ollama calls that all say index 0 are told apart by their ids")
            << "ollama"
            << QStringList {"data: "
                            "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"id\":\"a\",\"index\":0,"
                            "\"function\":{\"name\":\"one\",\"arguments\":\"{\\\"x\\\":1}\"}}]}}]}",
                   "data: "
                   "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"id\":\"b\",\"index\":0,"
                   "\"function\":{\"name\":\"two\",\"arguments\":\"{}\"}},{\"id\":\"c\",\"index\":"
                   "0,\"function\":{\"name\":\"three\",\"arguments\":\"{\\\"y\\\"\"}},{\"index\":0,"
                   "\"function\":{\"arguments\":\":2}\"}}]}}]}",
                   "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"tool_calls\"}]}"}
            << QStringList {"call a one {\"x\":1}", "call b two {}", "call c three {\"y\":2}"}
            << QString();
        QTest::newRow("a whole call followed by a name at its index starts another")
            << "openai"
            << QStringList {"data: "
                            "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{"
                            "\"name\":\"one\",\"arguments\":\"{}\"}}]}}]}",
                   "data: "
                   "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"name\":"
                   "\"two\",\"arguments\":\"{\\\"y\\\"\"}}]}}]}",
                   "data: "
                   "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{"
                   "\"arguments\":\":2}\"}}]}}]}",
                   "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"tool_calls\"}]}"}
            << QStringList {"call  one {}", "call  two {\"y\":2}"} << QString();
        QTest::newRow("a name again before the arguments are whole goes on with the call")
            << "openai"
            << QStringList {"data: "
                            "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"a\","
                            "\"function\":{\"name\":\"one\",\"arguments\":\"{\\\"x\\\"\"}}]}}]}",
                   "data: "
                   "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{"
                   "\"name\":\"one\",\"arguments\":\":1}\"}}]}}]}",
                   "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"tool_calls\"}]}"}
            << QStringList {"call a one {\"x\":1}"} << QString();
        QTest::newRow("openai without finish reason")
            << "openai"
            << QStringList {"data: "
                            "{\"choices\":[{\"delta\":{\"content\":\"hi\",\"tool_calls\":[{"
                            "\"index\":0,\"id\":\"a\",\"function\":{\"name\":\"one\"}}]}}]}"}
            << QStringList {"text hi", "call a one {}"} << QString();
        QTest::newRow("anthropic call without input")
            << "anthropic"
            << QStringList {"event: content_block_start",
                   "data: "
                   "{\"type\":\"content_block_start\",\"index\":2,\"content_block\":{\"type\":"
                   "\"tool_use\",\"id\":\"t\",\"name\":\"build\"}}",
                   "data: {\"type\":\"content_block_stop\",\"index\":0}",
                   "data: {\"type\":\"content_block_stop\",\"index\":2}"}
            << QStringList {"call t build {}"} << QString();
        QTest::newRow("error with type only")
            << "anthropic"
            << QStringList {"data: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\"}}"}
            << QStringList() << "overloaded_error";
        QTest::newRow("error without message or type")
            << "openai" << QStringList {"data: {\"error\":{\"code\":5}}"} << QStringList()
            << "Unknown provider error.";
        QTest::newRow("plain JSON error line")
            << "gemini" << QStringList {"{\"error\":\"quota\"}"} << QStringList() << "quota";
        QTest::newRow("gemini blocked prompt")
            << "gemini" << QStringList {"data: {\"promptFeedback\":{\"blockReason\":\"SAFETY\"}}"}
            << QStringList() << "The provider blocked the prompt (SAFETY).";
        QTest::newRow("gemini thoughts skipped, args sorted")
            << "gemini"
            << QStringList {"data: "
                            "{\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"hmm\","
                            "\"thought\":true},{\"functionCall\":{\"name\":\"f\",\"args\":{\"b\":1,"
                            "\"a\":2}}}]}}]}"}
            << QStringList {"call * f {\"a\":2,\"b\":1}"} << QString();
        QTest::newRow("anthropic cut call held back, whole one given")
            << "anthropic"
            << QStringList {"data: "
                            "{\"type\":\"content_block_start\",\"index\":0,\"content_block\":{"
                            "\"type\":\"tool_use\",\"id\":\"a\",\"name\":\"one\"}}",
                   "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":"
                   "\"input_json_delta\",\"partial_json\":\"{\\\"x\\\": 1}\"}}",
                   "data: {\"type\":\"content_block_stop\",\"index\":0}",
                   "data: "
                   "{\"type\":\"content_block_start\",\"index\":1,\"content_block\":{"
                   "\"type\":\"tool_use\",\"id\":\"b\",\"name\":\"two\"}}",
                   "data: {\"type\":\"content_block_delta\",\"index\":1,\"delta\":{\"type\":"
                   "\"input_json_delta\",\"partial_json\":\"{\\\"location\\\": \\\"Bost\"}}",
                   "data: {\"type\":\"content_block_stop\",\"index\":1}",
                   "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"max_tokens\"}}"}
            << QStringList {"call a one {\"x\": 1}", "cut"} << QString();
        QTest::newRow("openai arguments that are not an object")
            << "openai"
            << QStringList {"data: "
                            "{\"choices\":[{\"delta\":{\"tool_calls\":[{\"id\":\"a\",\"function\":{"
                            "\"name\":\"one\",\"arguments\":\"[1,2]\"}}]},\"finish_reason\":"
                            "\"tool_calls\"}]}"}
            << QStringList {"cut"} << QString();
        QTest::newRow("openai refusal pieces are text")
            << "openai"
            << QStringList {"data: {\"choices\":[{\"delta\":{\"content\":null,\"refusal\":\"No, "
                            "\"}}]}",
                   "data: {\"choices\":[{\"delta\":{\"refusal\":\"sorry.\"}}]}"}
            << QStringList {"text No, ", "text sorry."} << QString();
    }

    void assembles()
    {
        QFETCH(QString, provider);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, events);
        QFETCH(QString, failure);
        StreamAssembler assembler(*Provider::fromId(provider));
        QList<ChatEvent> got;
        for (const QString &line : lines)
            got += assembler.feed(line);
        got += assembler.finish();
        QStringList described;
        for (const ChatEvent &event : got) {
            if (const QString *piece = event.textPiece()) {
                described.append(QStringLiteral("text ") + *piece);
            } else {
                const ToolCall &call = *event.toolCall();
                const QString id
                    = provider == QLatin1String("gemini") ? QStringLiteral("*") : call.id;
                described.append(
                    QStringLiteral("call %1 %2 %3").arg(id, call.name, call.arguments));
            }
        }
        // A call held back for its arguments shows as a last "cut" entry.
        if (assembler.cutCall())
            described.append(QStringLiteral("cut"));
        QCOMPARE(described, events);
        QCOMPARE(assembler.failure().value_or(QString()), failure);
        QVERIFY(assembler.finish().isEmpty());
    }

    void abnormalStops_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("abnormal");
        QTest::newRow("Length") << "Length" << true;
        QTest::newRow("MAX_TOKENS") << "MAX_TOKENS" << true;
        QTest::newRow("refusal") << "refusal" << true;
        QTest::newRow("MALFORMED_FUNCTION_CALL") << "MALFORMED_FUNCTION_CALL" << true;
        // Gemini's reasons that no list of the client names.
        for (const char *reason :
            {"LANGUAGE", "OTHER", "IMAGE_SAFETY", "UNEXPECTED_TOOL_CALL", "TOO_MANY_TOOL_CALLS"})
            QTest::newRow(reason) << reason << true;
        QTest::newRow("end_turn") << "end_turn" << false;
        QTest::newRow("tool_calls") << "tool_calls" << false;
        QTest::newRow("empty") << "" << false;
    }

    void abnormalStops()
    {
        QFETCH(QString, reason);
        QFETCH(bool, abnormal);
        QCOMPARE(StreamAssembler::isAbnormal(reason), abnormal);
        QVERIFY(!StreamAssembler::isAbnormal(std::nullopt));
    }
};

TOLVAN_TEST_MAIN(StreamAssemblerTest)
#include "tst_streamassembler.moc"
