#include "Agent/BasicHost.h"
#include "Providers/FakeProvider.h"
#include "Studio/StudioFixture.h"
#include "WidgetTest.h"

#include "App/Chat/ModelCaption.h"
#include "App/Studio/AgentChatModel.h"
#include "App/Theme/ThemedLabel.h"

#include "WexaCore/Agent/AgentContext.h"
#include "WexaCore/Agent/AgentPrompt.h"
#include "WexaCore/Agent/AgentSession.h"
#include "WexaCore/Providers/MemoryKeyStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace StudioTest;

namespace {

// The agent chat over a host of its own, whose library is the home's.
struct Chat
{
    explicit Chat(Home &home)
        : host(home.path(QStringLiteral("Documents/Tolvan")),
            home.path(QStringLiteral(".local/share/Tolvan")))
    { }

    BasicHost host;
    AgentChatModel model {host};
};

// A provider server whose model list is `models` (each said to call tools, as OpenRouter
// marks them), or a failure when the list is none.
class ListServer
{
public:
    explicit ListServer(std::optional<QStringList> models)
    {
        server.route = [models](const FakeProvider::Request &) {
            if (!models)
                return FakeProvider::json(500, "{\"error\":{\"message\":\"down\"}}");
            QJsonArray data;
            for (const QString &model : *models)
                data.append(
                    QJsonObject {{"id", model}, {"supported_parameters", QJsonArray {"tools"}}});
            return FakeProvider::json(
                200, QJsonDocument(QJsonObject {{"data", data}}).toJson(QJsonDocument::Compact));
        };
    }

    // A providers model with a key for each of the providers, all reaching this server.
    std::unique_ptr<ProvidersModel> providers(const QList<Provider> &keyed, UserDefaults &defaults)
    {
        QHash<Provider, QString> keys;
        QHash<Provider, QString> addresses;
        for (const Provider provider : keyed) {
            keys.insert(provider, QStringLiteral("sk-caption-test"));
            addresses.insert(provider, server.base(QStringLiteral("/v1")));
        }
        auto model = std::make_unique<ProvidersModel>(
            std::make_shared<MemoryKeyStore>(keys), &defaults, addresses);
        model->refreshConfigured();
        for (const Provider provider : keyed)
            QCoro::waitFor(model->refresh(provider));
        return model;
    }

    FakeProvider server;
};

// The menu's items as lines: a provider's heading as itself, a model as "  name", with "*" when
// it carries the checkmark.
QStringList items(const QMenu &menu)
{
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (!action->data().isValid())
            lines.append(action->text());
        else
            lines.append(QStringLiteral("  ") + action->data().toString()
                + (action->icon().isNull() ? QString() : QStringLiteral(" *")));
    }
    return lines;
}

QAction *item(const QMenu &menu, const QString &heading, const QString &model)
{
    bool inSection = false;
    for (QAction *action : menu.actions()) {
        if (!action->isSeparator() && !action->data().isValid())
            inSection = action->text() == heading;
        else if (inSection && action->data().toString() == model)
            return action;
    }
    return nullptr;
}

} // namespace

// The line under the message box: the model menu or why there is none, and the context gauge.
class ModelCaptionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void statusLine_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QString>("text");
        QTest::newRow("no model can call tools")
            << true << QStringList {"text-embedding-3-small", "tts-1"}
            << QStringLiteral("No model here can call tools. Settings, Providers.");
        QTest::newRow("no list could be read")
            << false << QStringList()
            << QStringLiteral("No model list yet. Check the network, or Settings, Providers.");
    }

    // Without a model to offer, the status line stands alone in the warning colour: no menu and
    // no gauge.
    void statusLine()
    {
        QFETCH(bool, listed);
        QFETCH(QStringList, models);
        QFETCH(QString, text);
        Home home;
        Chat chat(home);
        ListServer list(listed ? std::optional(models) : std::nullopt);
        auto providers = list.providers({Provider::openai}, home.defaults());
        ModelCaption caption(*providers, chat.model);
        caption.resize(320, 24);
        caption.show();
        QCOMPARE(caption.statusLine()->text(), text);
        QVERIFY(caption.statusLine()->isVisible());
        QCOMPARE(caption.statusLine()->toolTip(), ModelCaption::statusHelp);
        QCOMPARE(&caption.statusLine()->colour(), &Theme::Colors::warningText);
        QVERIFY(!caption.menuButton()->isVisible());
        QVERIFY(!caption.gauge()->isVisible());
    }

    // With no key stored and no local model answering, the line says that nothing is set up and
    // where to add a provider, wrapped whole in a narrow pane.
    void withoutAProviderTheLineSaysWhereToAddOne()
    {
        Home home;
        Chat chat(home);
        ListServer list(std::nullopt);
        ProvidersModel providers(std::make_shared<MemoryKeyStore>(), &home.defaults());
        providers.setOllamaBase(list.server.base(QString()));
        providers.refreshConfigured();
        QWidget pane;
        auto *column = new QVBoxLayout(&pane);
        auto *caption = new ModelCaption(providers, chat.model, &pane);
        column->addWidget(caption);
        column->addStretch(1);
        pane.resize(200, 120);
        QVERIFY(WidgetTest::activate(pane));
        QCoro::waitFor(providers.loadListsOnce());
        ThemedLabel *line = caption->statusLine();
        QCOMPARE(
            line->text(), QStringLiteral("No provider is set up. Add one in Settings, Providers."));
        QVERIFY(line->isVisible());
        QTRY_VERIFY(line->height() >= line->heightForWidth(line->width()));
        QVERIFY(line->heightForWidth(line->width()) > line->fontMetrics().lineSpacing());
        QVERIFY(caption->rect().contains(QRect(line->pos(), line->size())));
        QVERIFY(WidgetTest::screenshot(pane, QStringLiteral("chat-caption-no-provider")));
    }

    // While the lists are read the line says so in the subtle colour, and the menu takes its
    // place once a list offers a model.
    void readingTheLists()
    {
        Home home;
        Chat chat(home);
        ListServer list(QStringList {"gpt-5"});
        QHash<Provider, QString> addresses {{Provider::openai, list.server.base("/v1")}};
        ProvidersModel providers(std::make_shared<MemoryKeyStore>(QHash<Provider, QString> {
                                     {Provider::openai, QStringLiteral("sk-caption-test")}}),
            &home.defaults(), addresses);
        providers.setOllamaBase(list.server.base(QString()));
        providers.refreshConfigured();
        ModelCaption caption(providers, chat.model);
        caption.resize(360, 24);
        caption.show();
        QCoro::Task<> loading = providers.loadListsOnce();
        QCOMPARE(caption.statusLine()->text(), QStringLiteral("Reading model lists…"));
        QCOMPARE(&caption.statusLine()->colour(), &Theme::Colors::textSubtle);
        QVERIFY(QTest::qWaitFor([&] { return !providers.listLoading(); }, 10000));
        QVERIFY(caption.statusLine()->isHidden());
        QVERIFY(caption.menuButton()->isVisible());
        QCOMPARE(caption.menuLabel(), ModelCaption::noChoice);
        QCOMPARE(caption.menuButton()->text(), ModelCaption::noChoice);
        QTRY_VERIFY(caption.menuButton()->fontMetrics().horizontalAdvance(ModelCaption::noChoice)
            <= caption.menuButton()->width());
        QCOMPARE(caption.menuButton()->palette().color(QPalette::ButtonText),
            Theme::Colors::warningText.resolved());
        QVERIFY(!caption.gauge()->isVisible());
    }

    // A key added and proved against the provider brings its models that can call tools into
    // the menu at once; the others stay out.
    void aKeyAddedOffersItsModels()
    {
        Home home;
        Chat chat(home);
        ListServer list(QStringList {"gpt-5", "text-embedding-3-small", "gpt-4o"});
        ProvidersModel providers(std::make_shared<MemoryKeyStore>(), &home.defaults(),
            {{Provider::openai, list.server.base("/v1")}});
        providers.refreshConfigured();
        ModelCaption caption(providers, chat.model);
        caption.resize(360, 24);
        caption.show();
        QVERIFY(caption.statusLine()->isVisible());
        QVERIFY(!caption.menuButton()->isVisible());

        QCOMPARE(
            QCoro::waitFor(providers.addKey(QStringLiteral(" sk-caption-test "), Provider::openai)),
            std::nullopt);
        QVERIFY(caption.menuButton()->isVisible());
        QVERIFY(caption.statusLine()->isHidden());
        QCOMPARE(items(*caption.menu()),
            (QStringList {"OpenAI", "  gpt-4o", "  gpt-5", ModelCaption::settingsItem}));
        QCOMPARE(caption.menuLabel(), ModelCaption::noChoice);
        item(*caption.menu(), QStringLiteral("OpenAI"), QStringLiteral("gpt-5"))->trigger();
        QCOMPARE(caption.menuLabel(), QStringLiteral("gpt-5 \u00B7 OpenAI"));
        QVERIFY(caption.gauge()->isVisible());
    }

    // The same model under two providers: only the chosen provider's entry is checked, and
    // another choice moves the check and the label at once.
    void theChoiceIsChecked()
    {
        Home home;
        Chat chat(home);
        ListServer list(QStringList {"gpt-5", "gpt-4o"});
        auto providers = list.providers({Provider::openai, Provider::openrouter}, home.defaults());
        providers->selectChat(Provider::openrouter, QStringLiteral("gpt-5"));
        ModelCaption caption(*providers, chat.model);
        caption.resize(360, 24);
        caption.show();
        QCOMPARE(items(*caption.menu()),
            (QStringList {"OpenAI", "  gpt-4o", "  gpt-5", "OpenRouter", "  gpt-4o", "  gpt-5 *",
                ModelCaption::settingsItem}));
        QCOMPARE(caption.menuLabel(), QStringLiteral("gpt-5 \u00B7 OpenRouter"));
        QCOMPARE(caption.menuButton()->toolTip(), ModelCaption::menuHelp);
        QCOMPARE(caption.menuButton()->palette().color(QPalette::ButtonText),
            Theme::Colors::textSubtle.resolved());

        item(*caption.menu(), QStringLiteral("OpenAI"), QStringLiteral("gpt-4o"))->trigger();
        QCOMPARE(providers->currentChat(),
            std::optional(ProvidersModel::Choice(Provider::openai, QStringLiteral("gpt-4o"))));
        QCOMPARE(caption.menuLabel(), QStringLiteral("gpt-4o \u00B7 OpenAI"));
        QCOMPARE(caption.menuButton()->text(), caption.menuLabel());
        QCOMPARE(items(*caption.menu()),
            (QStringList {"OpenAI", "  gpt-4o *", "  gpt-5", "OpenRouter", "  gpt-4o", "  gpt-5",
                ModelCaption::settingsItem}));

        QSignalSpy settings(&caption, &ModelCaption::settingsRequested);
        caption.menu()->actions().last()->trigger();
        QCOMPARE(settings.count(), 1);
    }

    // A narrow caption cuts the label in the middle; the gauge keeps its room.
    void aLongLabelIsCut()
    {
        Home home;
        Chat chat(home);
        const QString model = QStringLiteral("gpt-5-with-a-very-long-name-for-the-test");
        ListServer list(QStringList {model});
        auto providers = list.providers({Provider::openrouter}, home.defaults());
        providers->selectChat(Provider::openrouter, model);
        ModelCaption caption(*providers, chat.model);
        caption.setContentsMargins(12, 8, 12, 8);
        caption.resize(200, 40);
        caption.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caption));
        const QString shown = caption.menuButton()->text();
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("gpt")));
        QVERIFY(shown.endsWith(QStringLiteral("OpenRouter")));
        QVERIFY(caption.menuButton()->geometry().right() < caption.gauge()->geometry().left());
        // The whole cut label fits the button, inside the caption's padding.
        QVERIFY(caption.menuButton()->fontMetrics().horizontalAdvance(shown)
            <= caption.menuButton()->width());
        QVERIFY(caption.menuButton()->geometry().left() >= caption.contentsMargins().left());
    }

    void gauge_data()
    {
        QTest::addColumn<int>("overBudget");
        QTest::addColumn<bool>("warns");
        QTest::newRow("exactly the budget") << 0 << false;
        QTest::newRow("one token over") << 1 << true;
    }

    // The gauge measures the base prompt, the tools and the whole thread against the window;
    // it warns only past the budget.
    void gauge()
    {
        QFETCH(int, overBudget);
        QFETCH(bool, warns);
        Home home;
        home.skipSamples();
        const QString script = home.project(QStringLiteral("Box"), boxScript());
        const Provider provider = Provider::openai;
        const QString model = QStringLiteral("gpt-5");
        const qint64 empty = ModelCaption::estimate({});
        QCOMPARE(empty,
            AgentContext::tokens(AgentPrompt::system(std::nullopt, QString()))
                + AgentContext::toolTokens());
        const qint64 budget = AgentContext::budget(provider, model);
        const qint64 text = (budget - empty + overBudget) * AgentContext::charsPerToken;
        AgentSession {
            script, QDateTime::currentDateTimeUtc(), {AgentMessage::user(QString(text, u'x'))}}
            .save();

        Chat chat(home);
        ListServer list(QStringList {model});
        auto providers = list.providers({provider}, home.defaults());
        providers->selectChat(provider, model);
        ModelCaption caption(*providers, chat.model);
        caption.show();
        QCOMPARE(caption.gauge()->text(), AgentContext::label(empty, 128000));
        QCOMPARE(caption.gauge()->toolTip(), ModelCaption::gaugeHelp);
        QCOMPARE(&caption.gauge()->colour(), &Theme::Colors::textSubtle);

        chat.model.loadSession(script);
        caption.setThreadKey(script);
        QCOMPARE(caption.gauge()->text(), AgentContext::label(budget + overBudget, 128000));
        QCOMPARE(&caption.gauge()->colour(),
            warns ? &Theme::Colors::warningText : &Theme::Colors::textSubtle);
    }
};

TOLVAN_WIDGET_TEST_MAIN(ModelCaptionTest)
#include "tst_modelcaption.moc"
