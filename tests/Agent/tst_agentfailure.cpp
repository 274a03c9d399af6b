/*
 * Checks how failures turn into the words a user reads, and into two flags: whether the chat
 * overflowed the model's context and whether the output was cut. One table builds errors by hand
 * and asks AgentFailure directly; another drives whole turns against a fake provider and explains
 * the error that comes out. A small phrase table tests the overflow wording alone. Errors travel
 * as std::exception_ptr, and the helpers at the top rethrow them so that AgentFailure sees the
 * real type. Expected texts hold %d where the error's own sentence belongs, and the tests fill it
 * in before comparing.
 */
#include "LoopFixture.h"
#include "TestFiles.h"
#include "TolvanTest.h"

#include "WexaCore/Agent/AgentFailure.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/TransportError.h"
#include "WexaCore/Support/TaskCancelled.h"

#include <QTcpServer>

#include <stdexcept>

using namespace LoopFixture;

// QTest columns keep their values through Qt's meta-type system, so std::exception_ptr is declared
// to it before addColumn and QFETCH use it. The macro specialises a Qt template and therefore
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// The error's own sentence, as the explanation quotes it.
QString sentenceOf(const std::exception_ptr &error)
{
    // An exception_ptr can only be looked into by throwing it again. rethrow_exception never
    // returns, so nothing has to be returned after the block. The pointer must not be null, as
    // rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    }
}

// Catching by reference keeps the dynamic type, so explain can still tell a ProviderError from a
// TransportError or a plain runtime_error. An exception that does not derive from std::exception
// would leave the helper uncaught.
QString explained(const std::exception_ptr &error, Provider provider)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return AgentFailure::explain(failure, provider);
    }
}

// Takes no provider: an overflow is judged from the error alone, unlike the output cut below.
bool overflows(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return AgentFailure::isContextOverflow(failure);
    }
}

// The provider matters here because one stop reason can mean two things: "length" is an output cut
// for openai, but for ollama it stands for a full context.
bool cut(const std::exception_ptr &error, Provider provider)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return AgentFailure::isOutputCut(failure, provider);
    }
}

// Error is deduced from the argument, so make_exception_ptr stores the concrete type and a rethrow
// brings the same type back. An argument passed as a base-class reference would be sliced.
template <typename Error> std::exception_ptr error(Error error)
{
    return std::make_exception_ptr(std::move(error));
}

// These texts are compared to the letter in both large tables, so a change of wording in
// AgentFailure has to be made here too.
const QString outputCut = QStringLiteral(
    "The reply was cut off: the model hit its output limit before it finished, most often a "
    "whole script written in one go. Ask for it in smaller steps, one module at a time, or try "
    "again.\n\n%d");
const QString tooLong = QStringLiteral(
    "The chat is too long for this model. Start a new chat, or pick a model with a bigger "
    "window.\n\n%d");
// Ollama's variant of the text above. Its rows expect it for a full context whether the sign is a
// stop at length or a status 413.
const QString ollamaTooLong = QStringLiteral(
    "The chat is too long for this model. Start a new chat, or raise OLLAMA_CONTEXT_LENGTH in "
    "Ollama and restart it.\n\n%d");
// Here and in tryAgain the advice follows the error's sentence on the same line, while the three
// texts above put the sentence last, after a blank line.
const QString filtered
    = QStringLiteral("%d A content filter stopped it. Rephrase, or try another model.");
const QString tryAgain = QStringLiteral("%d Try again, or start a new chat.");

} // namespace

class AgentFailureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // "%d" in a text stands for the error's own sentence.
    void explains_data()
    {
        // A row gives the error and the provider it came from, then three verdicts: the text, the
        // overflow flag and the output-cut flag. No row expects both flags at once.
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<bool>("outputCut");
        using Kind = TransportError::Kind;
        const auto stop = [](const char *reason) {
            return error(ProviderError::stopped(QString::fromUtf8(reason)));
        };
        const auto http = [](int status, const char *message) {
            return error(ProviderError::http(status, QString::fromUtf8(message)));
        };
        // Kind and network code are given separately, so that rows can pair the same code with
        // different kinds.
        const auto network = [](Kind kind, QNetworkReply::NetworkError code, const char *reason) {
            return error(TransportError(kind, code, QString::fromUtf8(reason)));
        };

        QTest::newRow("Gemini's MAX_TOKENS is an output cut")
            << stop("MAX_TOKENS") << "gemini" << outputCut << false << true;
        QTest::newRow("OpenAI's length is an output cut")
            << stop("length") << "openai" << outputCut << false << true;
        // The same reason as in the OpenAI row above, with other advice and no output cut. The
        // overflow flag stays false although the text speaks of a full context, so the flag cannot
        // be inferred from the text.
        QTest::newRow("Ollama's length is a full context")
            << stop("length") << "ollama" << ollamaTooLong << false << false;
        QTest::newRow("a call cut at max_tokens is an output cut")
            << error(ProviderError::cutOff(QStringLiteral("max_tokens"))) << "anthropic"
            << outputCut << false << true;
        // The provider's rule must hold as well when the reason cuts a call short instead of
        // ending a reply.
        QTest::newRow("Ollama's call cut at length is a full context")
            << error(ProviderError::cutOff(QStringLiteral("length"))) << "ollama" << ollamaTooLong
            << false << false;
        QTest::newRow("a malformed call is told as it is")
            << error(ProviderError::cutOff(QStringLiteral("MALFORMED_FUNCTION_CALL"))) << "gemini"
            << "%d" << false << false;
        // "max_tokens_exceeded" begins with "max_tokens", so a prefix or substring match would
        // take it for an output cut. As a reason without advice of its own it gets the general
        // text.
        QTest::newRow("the output cut match is exact")
            << stop("max_tokens_exceeded") << "anthropic" << tryAgain << false << false;
        // For a plain 400 the message decides: this one contains "too long" and becomes an
        // overflow, while "Bad request" in the next row comes through as its bare sentence.
        QTest::newRow("400 that says the prompt is too long")
            << http(400, "Prompt is too long for this model") << "anthropic" << tooLong << true
            << false;
        QTest::newRow("400 of another kind") << http(400, "Bad request") << "anthropic"
                                             << "%d" << false << false;
        // The empty message leaves the status as the only clue, so 413 alone must be enough for an
        // overflow.
        QTest::newRow("413 with no message")
            << http(413, "") << "openai" << tooLong << true << false;
        QTest::newRow("413 to Ollama")
            << http(413, "") << "ollama" << ollamaTooLong << true << false;
        // The message holds "context length", a phrase that mentionsOverflow accepts. The status
        // has to win here, or a passing server failure would be told as a chat that is too long.
        QTest::newRow("500 counts as busy, whatever it says")
            << http(500, "context length exceeded") << "gemini"
            << "Gemini is busy or down (500). Try again in a moment.\n\n%d" << false << false;
        // inStream is given nothing but the text, so the phrase in it is what marks the overflow.
        QTest::newRow("an error in the stream about the context")
            << error(ProviderError::inStream(QStringLiteral("context_length_exceeded")))
            << "openrouter" << tooLong << true << false;
        // Stop reasons are searched for the overflow phrases too, whatever their case: "Context
        // window full" holds "context window", and the next row's reason holds "maximum context".
        QTest::newRow("a stop because the window is full")
            << stop("Context window full") << "grok" << tooLong << true << false;
        QTest::newRow("a stop at the maximum context")
            << stop("Maximum context reached") << "deepseek" << tooLong << true << false;
        // This row and the next three are reasons from three providers that share one text. A
        // filtered reply sets neither flag.
        QTest::newRow("SAFETY") << stop("SAFETY") << "gemini" << filtered << false << false;
        QTest::newRow("RECITATION") << stop("RECITATION") << "gemini" << filtered << false << false;
        QTest::newRow("content_filter")
            << stop("content_filter") << "openai" << filtered << false << false;
        QTest::newRow("refusal") << stop("refusal") << "anthropic" << filtered << false << false;
        QTest::newRow("401") << http(401, "invalid x-api-key") << "anthropic"
                             << "Anthropic refused the key. Check it in Settings, Providers.\n\n%d"
                             << false << false;
        // With an empty message a 403 is taken for a refused key. A 403 whose body gives another
        // cause gets other advice, which the table of whole turns covers.
        QTest::newRow("403 like 401") << http(403, "") << "grok"
                                      << "Grok refused the key. Check it in Settings, "
                                         "Providers.\n\n%d"
                                      << false << false;
        QTest::newRow("402 is an account without credits")
            << http(402, "Pay up") << "openrouter"
            << "OpenRouter says the account has no credits left. Add credits, or check the "
               "plan.\n\n%d"
            << false << false;
        // keyRefused outranks the status: the plain 400 with "Bad request" above gets no advice
        // about the key.
        QTest::newRow("a key refused with another status")
            << error(ProviderError::http(
                   400, QStringLiteral("API key not valid."), {.keyRefused = true}))
            << "gemini"
            << "Gemini refused the key. Check it in Settings, Providers.\n\n%d" << false << false;
        // No wait is given, so the text falls back to "a minute". The next rows set one and expect
        // a figure made from it.
        QTest::newRow("429") << http(429, "") << "deepseek"
                             << "DeepSeek hit its rate limit or your quota. Wait a minute, or "
                                "check the plan.\n\n%d"
                             << false << false;
        const auto waiting = [](qint64 seconds) {
            return error(
                ProviderError::http(429, QString(), {.wait = std::chrono::seconds(seconds)}));
        };
        // A wait of one must read "1 second", in the singular.
        QTest::newRow("429 asking for a second")
            << waiting(1) << "anthropic"
            << "Anthropic hit its rate limit or your quota. Wait 1 second, or check the "
               "plan.\n\n%d"
            << false << false;
        // 150 seconds are 2.5 minutes, told as 3; rounding down would send the user back too
        // early.
        QTest::newRow("429 asking for 150 seconds")
            << waiting(150) << "openai"
            << "OpenAI hit its rate limit or your quota. Wait 3 minutes, or check the plan.\n\n%d"
            << false << false;
        // 86400 / 3600 = 24, so a whole day is still told in hours.
        QTest::newRow("429 asking for a day")
            << waiting(86400) << "gemini"
            << "Gemini hit its rate limit or your quota. Wait 24 hours, or check the plan.\n\n%d"
            << false << false;
        // The cancelled row further down has the same code, OperationCanceledError, so the code
        // alone cannot tell a timeout from a cancel. The kind has to.
        QTest::newRow("Ollama times out")
            << network(Kind::timedOut, QNetworkReply::OperationCanceledError,
                   "the provider sent nothing for too long")
            << "ollama"
            << "Ollama did not answer in time. It may be busy or loading the model. Try again."
            << false << false;
        // Both this error and the next are of kind offline. Ollama's advice is to start it, while
        // a hosted provider's is to check the connection.
        QTest::newRow("Ollama is not running")
            << network(Kind::offline, QNetworkReply::ConnectionRefusedError, "Connection refused")
            << "ollama"
            << "Ollama is not reachable. Start it, then try again." << false << false;
        QTest::newRow("Anthropic while offline")
            << network(Kind::offline, QNetworkReply::HostNotFoundError,
                   "Host api.anthropic.com not found")
            << "anthropic"
            << "You look offline, or Anthropic cannot be reached. Check the connection and try "
               "again."
            << false << false;
        // The text quotes the bare reason instead of using %d, so the error's whole sentence must
        // not be appended after it.
        QTest::newRow("a cancelled request names the provider once")
            << network(Kind::cancelled, QNetworkReply::OperationCanceledError, "Operation canceled")
            << "openai"
            << "The connection to OpenAI failed: Operation canceled." << false << false;
        QTest::newRow("another network failure")
            << network(Kind::other, QNetworkReply::UnknownContentError,
                   "the answer was larger than 32 MB")
            << "grok"
            << "The connection to Grok failed: the answer was larger than 32 MB." << false << false;
        // For a missing key, as for the empty answer below, the error's own sentence is the whole
        // text, with no advice added.
        QTest::newRow("no key") << error(ProviderError::noKey(Provider::deepseek)) << "deepseek"
                                << "%d" << false << false;
        QTest::newRow("an empty answer") << error(ProviderError::emptyAnswer()) << "openai"
                                         << "%d" << false << false;
        // Written out rather than given as %d, so the row pins the very words of what() as the
        // user's text.
        QTest::newRow("an error of another kind")
            << error(std::runtime_error("Disk full.")) << "openai"
            << "Disk full." << false << false;
        QTest::newRow("a cancelled task") << error(TaskCancelled()) << "gemini"
                                          << "The task was cancelled." << false << false;
    }

    void explains()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, provider);
        QFETCH(QString, text);
        QFETCH(bool, overflow);
        // Inside this function the name means the column's bool and hides the text constant of the
        // same name.
        QFETCH(bool, outputCut);
        // The result is dereferenced at once, so rows may only use ids that fromId knows.
        const Provider chosen = *Provider::fromId(provider);
        // replace edits a string in place, hence the copy. A text without %d is compared as it
        // stands, which is how a row checks that the error's own sentence is left out.
        QCOMPARE(explained(failure, chosen),
            QString(text).replace(QLatin1String("%d"), sentenceOf(failure)));
        QCOMPARE(overflows(failure), overflow);
        QCOMPARE(cut(failure, chosen), outputCut);
    }

    void mentionsOverflow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mentions");
        // The phrases are upper-cased and set inside a longer sentence: "context length" is tested
        // as "Sorry: CONTEXT LENGTH (42)." The match must ignore case and work in the middle of a
        // text.
        for (const char *phrase :
            {"context length", "context_length", "context window", "context_window", "too long",
                "too many tokens", "maximum context", "token count exceeds", "exceeds the maximum",
                "prompt is too long", "request too large", "input is too long"}) {
            QTest::newRow(phrase) << QStringLiteral("Sorry: ") + QString::fromUtf8(phrase).toUpper()
                    + QStringLiteral(" (42).")
                                  << true;
        }
        QTest::newRow("an ordinary refusal") << "Invalid API key." << false;
        // Holds both "context" and "long" but none of the phrases. Matching single words would
        // turn ordinary messages into overflows.
        QTest::newRow("the words apart") << "the context is long" << false;
        QTest::newRow("empty") << "" << false;
    }

    void mentionsOverflow()
    {
        QFETCH(QString, text);
        QFETCH(bool, mentions);
        QCOMPARE(AgentFailure::mentionsOverflow(text), mentions);
    }

    // Failures of whole turns over loopback, from the real client through the loop.
    void turnFailuresAreExplained_data()
    {
        // The "how" column is a small script that the test decodes: a stop reason, an .sse
        // fixture, a status with a body, or one of the words cut, closed and wrong-key. There is
        // no output-cut column, so that flag is checked only on the errors built by hand.
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("overflow");
        QTest::newRow("OpenAI stops at its output limit") << "openai"
                                                          << "stop:length" << outputCut << false;
        QTest::newRow("Anthropic cuts a call at its output limit")
            << "anthropic"
            << "anthropic-tool-cut.sse" << outputCut << false;
        QTest::newRow("Ollama stops at its context") << "ollama"
                                                     << "stop:length" << ollamaTooLong << false;
        // Gemini's stops that no list names are told by their names.
        for (const char *reason :
            {"LANGUAGE", "OTHER", "UNEXPECTED_TOOL_CALL", "TOO_MANY_TOOL_CALLS"}) {
            QTest::addRow("Gemini stops for %s", reason)
                << "gemini" << QStringLiteral("stop:") + QString::fromLatin1(reason) << tryAgain
                << false;
        }
        // Unlike the reasons above, this one must be sorted with the content filters, as SAFETY
        // is.
        QTest::newRow("Gemini stops for IMAGE_SAFETY") << "gemini"
                                                       << "stop:IMAGE_SAFETY" << filtered << false;
        // The body is spelled out here instead of read from a fixture. Its own colons do no harm,
        // since the test splits at the first colon only, the one right after 400.
        QTest::newRow("Anthropic finds the prompt too long")
            << "anthropic"
            << "400:{\"type\":\"error\",\"error\":{\"type\":\"invalid_request_error\","
               "\"message\":\"prompt is too long: 210000 tokens > 200000 maximum\"}}"
            << tooLong << true;
        QTest::newRow("Gemini is down")
            << "gemini"
            << "503:{\"error\":{\"code\":503,\"message\":\"The model is overloaded.\"}}"
            << "Gemini is busy or down (503). Try again in a moment.\n\n%d" << false;
        QTest::newRow("Gemini refuses the key with a 400")
            << "gemini"
            << "400:gemini-key-invalid.json"
            << "Gemini refused the key. Check it in Settings, Providers.\n\n%d" << false;
        // A 403 that is not about the key gets the provider's own message and type.
        QTest::newRow("OpenAI does not serve the region")
            << "openai"
            << "403:openai-unsupported-region.json"
            << "OpenAI refused the request (unsupported_country_region_territory).\n\n%d" << false;
        QTest::newRow("OpenRouter's moderation flags the input")
            << "openrouter"
            << "403:openrouter-moderation.json"
            << "OpenRouter refused the request (harassment).\n\n%d" << false;
        QTest::newRow("Anthropic forbids the request")
            << "anthropic"
            << "403:anthropic-forbidden.json"
            << "Anthropic refused the request (forbidden).\n\n%d" << false;
        // The three rows above expect the error's type in brackets. This one expects none, because
        // the message already carries the status.
        QTest::newRow("Gemini denies the permission, its status in the message")
            << "gemini"
            << "403:gemini-permission-denied.json"
            << "Gemini refused the request.\n\n%d" << false;
        QTest::newRow("OpenRouter has no credits left")
            << "openrouter"
            << "402:openrouter-credits.json"
            << "OpenRouter says the account has no credits left. Add credits, or check the "
               "plan.\n\n%d"
            << false;
        // With three words before the colon, the test sends the second and third as a header, here
        // Retry-After with the value 20.
        QTest::newRow("Anthropic names the wait in Retry-After")
            << "anthropic"
            << "429 Retry-After 20:anthropic-rate-limit.json"
            << "Anthropic hit its rate limit or your quota. Wait 20 seconds, or check the "
               "plan.\n\n%d"
            << false;
        // Only the status stands before the colon, so no header is added and the 37 seconds have
        // to come from the body.
        QTest::newRow("Gemini names the wait in its details")
            << "gemini"
            << "429:gemini-quota.json"
            << "Gemini hit its rate limit or your quota. Wait 37 seconds, or check the "
               "plan.\n\n%d"
            << false;
        // The same errors inside a stream that had started get the advice of their status.
        QTest::newRow("Anthropic is overloaded after the stream started")
            << "anthropic"
            << "anthropic-error.sse"
            << "Anthropic is busy or down (529). Try again in a moment.\n\n%d" << false;
        QTest::newRow("OpenRouter's error chunk")
            << "openrouter"
            << "openrouter-error.sse"
            << "OpenRouter is busy or down (500). Try again in a moment.\n\n%d" << false;
        QTest::newRow("Gemini is down after the stream started")
            << "gemini"
            << "gemini-unavailable.sse"
            << "Gemini is busy or down (503). Try again in a moment.\n\n%d" << false;
        QTest::newRow("Grok refuses the key with a 400")
            << "grok"
            << "400:grok-key-refused.json"
            << "Grok refused the key. Check it in Settings, Providers.\n\n%d" << false;
        QTest::newRow("OpenAI refuses the key")
            << "openai"
            << "wrong-key"
            << "OpenAI refused the key. Check it in Settings, Providers.\n\n%d" << false;
        QTest::newRow("Ollama is not running")
            << "ollama"
            << "closed"
            << "Ollama is not reachable. Start it, then try again." << false;
        QTest::newRow("Anthropic cannot be reached")
            << "anthropic"
            << "closed"
            << "You look offline, or Anthropic cannot be reached. Check the connection and try "
               "again."
            << false;
        // The stream opens and breaks before its text. That must read as a lost connection and not
        // as a finished but empty answer.
        QTest::newRow("DeepSeek's connection is lost mid-reply")
            << "deepseek"
            << "cut"
            << "You look offline, or DeepSeek cannot be reached. Check the connection and try "
               "again."
            << false;
    }

    void turnFailuresAreExplained()
    {
        QFETCH(QString, provider);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(bool, overflow);
        const Provider chosen = *Provider::fromId(provider);
        QList<FakeProvider::Answer> answers;
        // mid(5) drops the five characters of "stop:", so "stop:length" leaves "length".
        // sse(chosen) then writes the reply in the wire format of the row's provider.
        if (how.startsWith(QLatin1String("stop:"))) {
            // "stop:LANGUAGE": a reply of nothing that stops for that reason.
            answers = {FakeProvider::stream(ScriptedReply {{}, {}, how.mid(5)}.sse(chosen))};
        } else if (how.endsWith(QLatin1String(".sse"))) {
            answers = {FakeProvider::stream(
                TestFiles::read(QStringLiteral(TOLVAN_FIXTURES "/Providers/") + how))};
        } else if (how.at(0).isDigit()) {
            // "429 Retry-After 20:body": the status, maybe a header, then the body itself or
            // the name of a fixture that holds it.
            const qsizetype colon = how.indexOf(QLatin1Char(':'));
            const QStringList head = how.left(colon).split(QLatin1Char(' '));
            const QString body = how.mid(colon + 1);
            // A body that ends in .json is the name of a fixture; other bodies are sent as
            // written. Inline JSON ends in a brace, so the two cannot be confused.
            FakeProvider::Answer answer = FakeProvider::json(head.first().toInt(),
                body.endsWith(QLatin1String(".json"))
                    ? TestFiles::read(QStringLiteral(TOLVAN_FIXTURES "/Providers/") + body)
                    : body.toUtf8());
            // head is {"429", "Retry-After", "20"} with a header and just {"400"} without one, so
            // its size tells the two apart.
            if (head.size() == 3)
                answer.headers.append({head.at(1).toUtf8(), head.at(2).toUtf8()});
            answers = {answer};
        } else if (how == QLatin1String("cut")) {
            FakeProvider::Answer cut = FakeProvider::stream(
                ScriptedReply {{QStringLiteral("Half")}, {}, {}}.sse(chosen));
            // Keeps what comes before the text and drops the rest. This relies on "Half" appearing
            // literally in the encoded reply.
            cut.body = cut.body.left(cut.body.indexOf("Half"));
            cut.end = FakeProvider::Answer::End::cutOff;
            answers = {cut};
        }
        // "wrong-key" and "closed" arrive here with no answers scripted. They change the turn
        // itself, which has to happen before loop() is called below.
        Turn turn(chosen, answers);
        if (how == QLatin1String("wrong-key"))
            turn.givenKey = QStringLiteral("sk-wrong-key-0000");
        if (how == QLatin1String("closed")) {
            // listen without a port lets the system choose a free one. The server is destroyed at
            // the end of this block, so when the loop connects nothing listens there and the
            // connection is refused.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost);
            turn.base = QStringLiteral("http://127.0.0.1:%1/v1").arg(closed.serverPort());
        }
        Run run;
        // waitFor runs the event loop until the coroutine has ended. The updates and the error are
        // left in run, so they are read only after this line.
        QCoro::waitFor(runInto(turn.loop(), Turn::history(), CancelFlag::make(), &run));
        // Has to come before the comparisons, because the helpers rethrow this pointer and must
        // not be given a null one. A failed QVERIFY returns from the test.
        QVERIFY(run.error);
        // A turn that failed must not also be reported as done.
        QVERIFY(!run.updates.contains(QStringLiteral("done")));
        QCOMPARE(explained(run.error, chosen),
            QString(text).replace(QLatin1String("%d"), sentenceOf(run.error)));
        QCOMPARE(overflows(run.error), overflow);
    }
};

// The class is declared in a .cpp file, so the moc output that Q_OBJECT needs is included below,
// after the class it refers to.
TOLVAN_TEST_MAIN(AgentFailureTest)
#include "tst_agentfailure.moc"
