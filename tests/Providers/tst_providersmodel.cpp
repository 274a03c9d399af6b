#include "TolvanTest.h"

#include "FakeProvider.h"

#include "WexaCore/Providers/FileKeyStore.h"
#include "WexaCore/Providers/MemoryKeyStore.h"
#include "WexaCore/Providers/ProvidersModel.h"

#include "WexaCore/Support/UserDefaults.h"

#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

namespace {

const QByteArray openAIKey = "sk-proj-model-test-7788";

// An Ollama server with two models, one of which can call tools, and an OpenAI-style
// provider whose list answers `listStatus` and whose chat says "Ready.".
void serveProviders(FakeProvider &server, int listStatus = 200)
{
    server.route = [listStatus](const FakeProvider::Request &request) {
        if (request.path == QLatin1String("/ollama/api/show")) {
            const bool tools
                = request.json().value("model").toString() == QLatin1String("qwen3:8b");
            return FakeProvider::json(
                200, tools ? "{\"capabilities\":[\"tools\"]}" : "{\"capabilities\":[]}");
        }
        if (request.path == QLatin1String("/ollama/v1/models"))
            return FakeProvider::json(
                200, "{\"data\":[{\"id\":\"qwen3:8b\"},{\"id\":\"gemma:2b\"}]}");
        const QByteArray given = request.headers.value("authorization").mid(7);
        if (given != openAIKey)
            return FakeProvider::json(
                401, "{\"error\":{\"message\":\"Incorrect API key provided: " + given + "\"}}");
        if (request.method == "GET")
            return FakeProvider::json(
                listStatus, "{\"data\":[{\"id\":\"gpt-5\"},{\"id\":\"dall-e-3\"}]}");
        return FakeProvider::stream("data: {\"choices\":[{\"delta\":{\"content\":\"Ready.\"},"
                                    "\"finish_reason\":\"stop\"}]}\n\n");
    };
}

} // namespace

namespace QTest {
template <> char *toString(const ProvidersModel::Result &result)
{
    return qstrdup(qPrintable(
        (result.ok ? QStringLiteral("ok: ") : QStringLiteral("failed: ")) + result.text));
}
} // namespace QTest

class ProvidersModelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UserDefaults> defaults(const QTemporaryDir &folder)
    {
        return std::make_unique<UserDefaults>(UserDefaults::standardDomain, folder.path());
    }

private Q_SLOTS:
    void firstStartWithoutKeysOrServer()
    {
        QTemporaryDir folder;
        auto settings = defaults(folder);
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        settings->setString(QStringLiteral("ollamaBase"),
            QStringLiteral("http://127.0.0.1:%1/v1").arg(closed.serverPort()));
        closed.close();
        ProvidersModel model(std::make_shared<MemoryKeyStore>(), settings.get());
        QCOMPARE(model.configured(), (QSet<Provider> {Provider::apple, Provider::ollama}));
        QCOMPARE(settings->boolValue(QStringLiteral("showAllModels")), false);

        QCoro::waitFor(model.loadListsOnce());
        QCOMPARE(model.appleStatus(),
            QStringLiteral("The on-device model is not available on this system."));
        QVERIFY(model.catalogs().isEmpty());
        QVERIFY(model.busy().isEmpty());
        QCOMPARE(model.results().value(Provider::ollama).ok, false);
        QCOMPARE(model.chatStatusLine(),
            QStringLiteral("No provider is set up. Add one in Settings, Providers."));
        QCOMPARE(model.currentChat(), std::nullopt);

        QCoro::waitFor(model.test(Provider::apple));
        QCOMPARE(model.results().value(Provider::apple),
            (ProvidersModel::Result {
                false, "The on-device model is not available on this system."}));

        model.resetOllamaBase();
        QCOMPARE(settings->stringValue(QStringLiteral("ollamaBase")),
            QStringLiteral("http://127.0.0.1:11434/v1"));
    }

    void keysAreCheckedBeforeTheyAreKept()
    {
        QTemporaryDir folder;
        auto settings = defaults(folder);
        FakeProvider server;
        serveProviders(server);
        settings->setString(
            QStringLiteral("ollamaBase"), server.base(QStringLiteral("/ollama/v1")));
        const QString keysPath = folder.filePath(QStringLiteral("Tolvan/provider-keys.json"));
        auto keys = std::make_shared<FileKeyStore>(keysPath);
        ProvidersModel model(
            keys, settings.get(), {{Provider::openai, server.base(QStringLiteral("/v1"))}});

        QCOMPARE(QCoro::waitFor(model.addKey(QStringLiteral(" \n "), Provider::openai)),
            QStringLiteral("Paste the key first."));
        const QString wrong = QStringLiteral("sk-proj-wrong-key-5555");
        const std::optional<QString> refused
            = QCoro::waitFor(model.addKey(wrong, Provider::openai));
        QVERIFY(refused);
        QVERIFY2(!refused->contains(wrong), qPrintable(*refused));
        QVERIFY(refused->contains(QString::fromUtf8("sk-…5555")));
        QVERIFY(!QFileInfo::exists(keysPath));

        QCOMPARE(
            QCoro::waitFor(model.addKey(QString::fromUtf8(openAIKey) + "\n", Provider::openai)),
            std::nullopt);
        QCOMPARE(keys->key(Provider::openai), QString::fromUtf8(openAIKey));
        QVERIFY(model.configured().contains(Provider::openai));
        QCOMPARE(model.results().value(Provider::openai),
            (ProvidersModel::Result {true, "2 models listed."}));
        QCOMPARE(model.models(Provider::openai), QStringList {"gpt-5"});

        QCoro::waitFor(model.refresh(Provider::ollama));
        QCOMPARE(model.results().value(Provider::ollama),
            (ProvidersModel::Result {true, "1 of 2 can call tools."}));
        QCOMPARE(model.selectedModel(Provider::ollama), QStringLiteral("qwen3:8b"));
        QCOMPARE(model.chatCandidates(),
            (QList<ProvidersModel::Choice> {
                {Provider::ollama, "qwen3:8b"}, {Provider::openai, "gpt-5"}}));

        model.selectChat(Provider::openai, QStringLiteral("gpt-5"));
        QCOMPARE(model.currentChat(), ProvidersModel::Choice(Provider::openai, "gpt-5"));
        QCoro::waitFor(model.test(Provider::openai));
        QCOMPARE(model.results().value(Provider::openai),
            (ProvidersModel::Result {true, "Key works. 2 models listed."}));

        model.removeKey(Provider::openai);
        QCOMPARE(
            model.results().value(Provider::openai), (ProvidersModel::Result {true, "Removed."}));
        QVERIFY(!model.configured().contains(Provider::openai));
        QCOMPARE(model.currentChat(), std::nullopt);
        QCOMPARE(model.chatProvider(), QStringLiteral("openai"));
        QCOMPARE(keys->key(Provider::openai), std::nullopt);
    }

    void providerWithoutListIsProvedByChat()
    {
        QTemporaryDir folder;
        auto settings = defaults(folder);
        FakeProvider server;
        serveProviders(server, 404);
        ProvidersModel model(std::make_shared<MemoryKeyStore>(), settings.get(),
            {{Provider::openai, server.base(QStringLiteral("/v1"))}});
        QCOMPARE(QCoro::waitFor(model.addKey(QString::fromUtf8(openAIKey), Provider::openai)),
            std::nullopt);
        QCOMPARE(model.results().value(Provider::openai),
            (ProvidersModel::Result {true, "1 models listed."}));
        QCoro::waitFor(model.test(Provider::openai));
        QCOMPARE(model.results().value(Provider::openai),
            (ProvidersModel::Result {true, "gpt-5 answered: Ready."}));
    }

    void summaryLines()
    {
        QTemporaryDir folder;
        auto settings = defaults(folder);
        FakeProvider server;
        server.route = [](const FakeProvider::Request &) {
            return FakeProvider::json(200, "{\"data\":[{\"id\":\"nomic-embed-text\"}]}");
        };
        settings->setString(QStringLiteral("ollamaBase"), server.base(QStringLiteral("/v1")));
        ProvidersModel model(std::make_shared<MemoryKeyStore>(), settings.get());
        QCoro::waitFor(model.loadListsOnce());
        QCOMPARE(model.results().value(Provider::ollama).text,
            QStringLiteral("1 models, none can call tools."));
        QCOMPARE(model.chatStatusLine(),
            QStringLiteral("No model here can call tools. Settings, Providers."));
        model.setShowAllModels(true);
        QCoro::waitFor(model.refresh(Provider::ollama));
        QCOMPARE(model.results().value(Provider::ollama).text, QStringLiteral("1 models."));
        QCOMPARE(settings->boolValue(QStringLiteral("showAllModels")), true);
    }
};

TOLVAN_TEST_MAIN(ProvidersModelTest)
#include "tst_providersmodel.moc"
