// The providers pane and its add-provider popover over a real key file and a fake provider on
// 127.0.0.1: a key is typed masked, checked against the provider, kept 0600 and never shown
// whole, and its tool-capable models become the chat's choices.

#include "WidgetTest.h"

#include "Providers/FakeProvider.h"

#include "App/Settings/AddProviderPopover.h"
#include "App/Settings/ProviderRow.h"
#include "App/Settings/ProvidersPane.h"
#include "App/Theme/SelectableText.h"

#include "WexaCore/Providers/FileKeyStore.h"
#include "WexaCore/Providers/ProvidersModel.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// The one key the fake provider accepts. Its last four characters are what the row may show of it
// later.
const QByteArray openAIKey = "sk-proj-pane-test-key-4242";

// An Ollama server with a tool-capable model and one without, and an OpenAI-style provider that
// takes only `openAIKey` and lists a chat model and an image model.
void serveProviders(FakeProvider &server)
{
    // The two Ollama paths are answered first and need no key; whatever else is asked falls
    // through to the key check of the OpenAI-style provider.
    server.route = [](const FakeProvider::Request &request) {
        if (request.path == QLatin1String("/ollama/api/show")) {
            // Only qwen3:8b reports tools, so gemma:2b is listed by the server but has an empty
            // capabilities array.
            const bool tools
                = request.json().value("model").toString() == QLatin1String("qwen3:8b");
            return FakeProvider::json(
                200, tools ? "{\"capabilities\":[\"tools\"]}" : "{\"capabilities\":[]}");
        }
        if (request.path == QLatin1String("/ollama/v1/models"))
            return FakeProvider::json(
                200, "{\"data\":[{\"id\":\"qwen3:8b\"},{\"id\":\"gemma:2b\"}]}");
        // Cuts off the seven characters of "Bearer ". A request without the header yields an empty
        // key and is refused like a wrong one.
        const QByteArray given = request.headers.value("authorization").mid(7);
        // The refusal repeats the given key in full, so a message passed on unmasked would show up
        // in the texts the test searches.
        if (given != openAIKey)
            return FakeProvider::json(
                401, "{\"error\":{\"message\":\"Incorrect API key provided: " + given + "\"}}");
        return FakeProvider::json(200, "{\"data\":[{\"id\":\"gpt-5\"},{\"id\":\"dall-e-3\"}]}");
    };
}

// The file's permission bits, as the system keeps them.
int mode(const QString &path)
{
    // The word struct is needed because stat is also the name of the function called below.
    struct stat status
    {
    };
    // The mask drops the file type and keeps the permission bits. A file that cannot be read by
    // stat gives -1, which equals no mode.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777)
                                                                     : -1;
}

// The pane over a providers model with a key file and settings of its own.
struct Bench
{
    // Declared first and so destroyed last: the settings and the key file live in this folder.
    QTemporaryDir folder;
    FakeProvider server;
    std::unique_ptr<UserDefaults> defaults;
    // Kept so that tests can look at the file itself or open a second store on it.
    QString keysPath;
    // Takes the defaults as a bare pointer, so they must be declared above it to outlive it; the
    // pane, built on the model, comes below for the same reason.
    std::unique_ptr<ProvidersModel> providers;
    std::unique_ptr<ProvidersPane> pane;

    // The order counts: routes are set before anything can ask the server, and the Ollama address
    // is stored before the model that uses it is made.
    Bench()
    {
        serveProviders(server);
        defaults = std::make_unique<UserDefaults>(UserDefaults::standardDomain, folder.path());
        defaults->setString(
            QStringLiteral("ollamaBase"), server.base(QStringLiteral("/ollama/v1")));
        // Nothing is written here yet. The file appears only when a key is kept, and
        // addedKeyIsCheckedMaskedAndOffered() depends on its absence until then.
        keysPath = folder.filePath(QStringLiteral("Tolvan/provider-keys.json"));
        // Requests for OpenAI are sent to the fake server through this table, while Ollama's
        // address comes from the setting stored above.
        providers = std::make_unique<ProvidersModel>(std::make_shared<FileKeyStore>(keysPath),
            defaults.get(),
            QHash<Provider, QString> {{Provider::openai, server.base(QStringLiteral("/v1"))}});
        pane = std::make_unique<ProvidersPane>(*providers);
        pane->resize(620, 420);
    }

    // Keeps the order of the rows, so comparing the list checks their order as well as their
    // presence.
    QList<Provider> rowProviders() const
    {
        QList<Provider> shown;
        for (const ProviderRow *row : pane->rows())
            shown.append(row->provider());
        return shown;
    }

    // Null when the provider has no row.
    ProviderRow *row(Provider provider) const
    {
        for (ProviderRow *row : pane->rows()) {
            if (row->provider() == provider)
                return row;
        }
        return nullptr;
    }

    // Every text the pane and an open popover show, field contents as they are drawn.
    QStringList shownTexts() const
    {
        // Hidden labels are gathered too, which makes the search for a leaked key stricter than
        // what the eye sees.
        QStringList texts;
        QList<QWidget *> roots {pane.get()};
        if (pane->popover())
            roots.append(pane->popover());
        for (QWidget *root : roots) {
            for (const QLabel *label : root->findChildren<QLabel *>())
                texts.append(label->text());
            // displayText() gives the mask characters of a password field where text() would give
            // the key itself, so a key typed masked does not count as shown.
            for (const QLineEdit *field : root->findChildren<QLineEdit *>())
                texts.append(field->displayText());
            texts.append(root->toolTip());
        }
        return texts;
    }

    // Opens the popover, picks the provider and types the key.
    AddProviderPopover *typeKey(const QString &name, const QString &key)
    {
        // Opens the popover only if none is open. A second call therefore types into the same
        // popover, which lets a test try one key after another; null means that it did not appear.
        if (!pane->popover())
            QTest::mouseClick(pane->addButton(), Qt::LeftButton);
        AddProviderPopover *popover = pane->popover();
        if (!popover || !QTest::qWaitForWindowExposed(popover))
            return nullptr;
        // The name must be one the popover offers: findText() gives -1 for others, and that index
        // would leave nothing chosen.
        popover->providerChoice()->setCurrentIndex(popover->providerChoice()->findText(name));
        QLineEdit *field = popover->keyField();
        field->setFocus();
        // Clears what an earlier call typed, since keyClicks() adds to the text already there.
        // With an empty `key` the field simply ends up empty.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, key);
        return popover;
    }
};

} // namespace

// Each test makes its own Bench, so keys, settings and the server's count of requests do not carry
// over from one to the next.
class TestProvidersPane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutKeysTheTwoLocalProviders()
    {
        Bench bench;
        QVERIFY(WidgetTest::activate(*bench.pane));
        QCOMPARE(bench.rowProviders(), (QList<Provider> {Provider::apple, Provider::ollama}));
        ProviderRow *apple = bench.row(Provider::apple);
        ProviderRow *ollama = bench.row(Provider::ollama);
        // Neither local provider has a key to delete, so the button is absent, not merely
        // disabled. Only Ollama has an address to edit.
        QVERIFY(!apple->removeButton());
        QVERIFY(!ollama->removeButton());
        QVERIFY(!apple->addressField());
        QCOMPARE(ollama->addressField()->text(), bench.server.base(QStringLiteral("/ollama/v1")));
        QCOMPARE(apple->status()->text(),
            QStringLiteral("The on-device model is not available on this system."));
        QVERIFY(apple->checkButton()->toolTip().contains(QStringLiteral("one word")));

        // Shown, the pane has the lists read once: Ollama's, with one model that calls tools.
        QTRY_COMPARE(ollama->result()->text(), QStringLiteral("1 of 2 can call tools."));
        QVERIFY(ollama->result()->isVisible());
        // The list names two models, but gemma:2b reported no tools and so is not offered to the
        // chat.
        QCOMPARE(bench.providers->chatCandidates(),
            (QList<ProvidersModel::Choice> {{Provider::ollama, QStringLiteral("qwen3:8b")}}));

        // Editing the address stores it at once and reads nothing.
        const qsizetype asked = bench.server.requests.size();
        QLineEdit *address = ollama->addressField();
        address->setFocus();
        // The cursor stands at the end of a text set by code, so the x is appended; the comparison
        // below relies on that.
        QTest::keyClicks(address, QStringLiteral("x"));
        QCOMPARE(bench.defaults->stringValue(QStringLiteral("ollamaBase")),
            bench.server.base(QStringLiteral("/ollama/v1")) + QLatin1Char('x'));
        // An address is incomplete while it is being typed, so no keystroke may start a request:
        // nothing is busy and the server's count stays the same.
        QVERIFY(bench.providers->busy().isEmpty());
        QVERIFY(!bench.providers->listLoading());
        QCOMPARE(bench.server.requests.size(), asked);
        // Reset changes field and setting together. From here on Ollama no longer points to the
        // fake server, so nothing below looks at its models.
        QTest::mouseClick(ollama->resetButton(), Qt::LeftButton);
        QCOMPARE(address->text(), ProvidersModel::defaultOllamaBase);
        QCOMPARE(bench.defaults->stringValue(QStringLiteral("ollamaBase")),
            ProvidersModel::defaultOllamaBase);

        // Refresh reads every provider, those without a key too; their lines wait unseen.
        QTest::mouseClick(bench.pane->refreshButton(), Qt::LeftButton);
        // Anthropic's result is read right after this wait, so it must have arrived by the time
        // DeepSeek's has; value() would otherwise give an empty one.
        QTRY_VERIFY(bench.providers->results().contains(Provider::deepseek));
        QCOMPARE(bench.providers->results().value(Provider::anthropic).text,
            QStringLiteral("No key stored for Anthropic. Add one in Settings, Providers."));
        // A result alone makes no row: a provider that needs a key gets its row only once it has
        // one.
        QCOMPARE(bench.rowProviders(), (QList<Provider> {Provider::apple, Provider::ollama}));

        QCheckBox *showAll = bench.pane->showAllModels();
        QTest::mouseClick(showAll, Qt::LeftButton);
        QCOMPARE(bench.defaults->boolValue(QStringLiteral("showAllModels")), true);
        QVERIFY(bench.providers->showAllModels());
        QVERIFY(WidgetTest::screenshot(*bench.pane, QStringLiteral("providers-pane-no-keys")));
    }

    void addedKeyIsCheckedMaskedAndOffered()
    {
        Bench bench;
        QVERIFY(WidgetTest::activate(*bench.pane));
        // Lets the reading started by the opening finish first, so that it does not mix with the
        // key checks below.
        QTRY_VERIFY(!bench.providers->listLoading());

        // With an empty key this only opens the popover and picks the provider.
        AddProviderPopover *popover = bench.typeKey(QStringLiteral("OpenAI"), QString());
        QVERIFY(popover);
        // Six providers take a key; with the two local ones they make the eight rows counted in
        // everyProviderHasAKey().
        QCOMPARE(popover->providerChoice()->count(), 6);
        QCOMPARE(popover->providerChoice()->itemText(0), QStringLiteral("Anthropic"));
        QCOMPARE(popover->keyField()->echoMode(), QLineEdit::Password);
        QVERIFY(!popover->saveButton()->isEnabled());
        // Return in the empty field still asks, and says what is missing.
        QTest::keyClick(popover->keyField(), Qt::Key_Return);
        QTRY_COMPARE(popover->error()->text(), QStringLiteral("Paste the key first."));
        // White space alone is not a key, so Save stays disabled although the field is no longer
        // empty.
        QTest::keyClicks(popover->keyField(), QStringLiteral(" \t "));
        QVERIFY(!popover->saveButton()->isEnabled());

        // A wrong key: the provider's refusal, the key masked in it, nothing kept.
        const QString wrong = QStringLiteral("sk-proj-wrong-key-5555");
        // The popover is still open and gets reused, so `popover` stays valid and the result need
        // not be kept.
        bench.typeKey(QStringLiteral("OpenAI"), wrong);
        QVERIFY(popover->saveButton()->isEnabled());
        QTest::mouseClick(popover->saveButton(), Qt::LeftButton);
        // The check runs asynchronously; the error and the missing key file mean something only
        // once it has ended.
        QTRY_VERIFY(!popover->working());
        QVERIFY(popover->isVisible());
        QVERIFY2(popover->error()->text().contains(QStringLiteral("401")),
            qPrintable(popover->error()->text()));
        QVERIFY(popover->error()->isVisible());
        // A key is saved after the provider has accepted it, so a refusal must not even leave an
        // empty file behind.
        QVERIFY(!QFile::exists(bench.keysPath));
        for (const QString &text : bench.shownTexts())
            QVERIFY2(!text.contains(wrong), qPrintable(text));
        QVERIFY(WidgetTest::screenshot(*popover, QStringLiteral("add-provider-refused")));

        // The right key, by Return: checked, kept 0600, the row added, the popover gone.
        bench.typeKey(QStringLiteral("OpenAI"), QString::fromLatin1(openAIKey));
        QCOMPARE(popover->keyField()->displayText().contains(QLatin1String(openAIKey)), false);
        QTest::keyClick(popover->keyField(), Qt::Key_Return);
        // The popover closes by itself only on success, so its going is the sign that the key has
        // been kept and the row can be examined.
        QTRY_VERIFY(!bench.pane->popover());
        QCOMPARE(mode(bench.keysPath), 0600);
        QCOMPARE(bench.rowProviders(),
            (QList<Provider> {Provider::apple, Provider::ollama, Provider::openai}));
        ProviderRow *openai = bench.row(Provider::openai);
        // The row shows the first three and the last four characters of the key, with an ellipsis
        // between them.
        QCOMPARE(openai->key()->text(), QString::fromUtf8("sk-…4242"));
        // Counts all that the provider lists, so the image model is included here though the chat
        // is not offered it.
        QCOMPARE(openai->result()->text(), QStringLiteral("2 models listed."));
        for (const QString &text : bench.shownTexts())
            QVERIFY2(!text.contains(QLatin1String(openAIKey)), qPrintable(text));
        QVERIFY(WidgetTest::screenshot(*bench.pane, QStringLiteral("providers-pane-openai")));

        // The chat may now choose OpenAI's model that calls tools, and not its image model.
        const QList<ProvidersModel::Choice> choices = bench.providers->chatCandidates();
        QVERIFY(choices.contains(ProvidersModel::Choice(Provider::openai, "gpt-5")));
        QVERIFY(!choices.contains(ProvidersModel::Choice(Provider::openai, "dall-e-3")));

        // Checking the kept key reads the list again; the row's line says what it found.
        const qsizetype asked = bench.server.requests.size();
        QTest::mouseClick(openai->checkButton(), Qt::LeftButton);
        // The words "Key works." were not in the line left by adding the key, so this cannot pass
        // on the old text.
        QTRY_COMPARE(openai->result()->text(), QStringLiteral("Key works. 2 models listed."));
        QVERIFY(bench.server.requests.size() > asked);
        QVERIFY(openai->checkButton()->isEnabled());

        // The popover no longer offers OpenAI.
        QTest::mouseClick(bench.pane->addButton(), Qt::LeftButton);
        QVERIFY(bench.pane->popover());
        QCOMPARE(bench.pane->popover()->providerChoice()->findText(QStringLiteral("OpenAI")), -1);
        bench.pane->popover()->close();
        QTRY_VERIFY(!bench.pane->popover());

        // Deleting the key removes the row at once and empties the file of it.
        QTest::mouseClick(openai->removeButton(), Qt::LeftButton);
        // The row that `openai` pointed to is gone after this, so the pointer must not be used any
        // further.
        QTRY_COMPARE(bench.rowProviders(), (QList<Provider> {Provider::apple, Provider::ollama}));
        QFile kept(bench.keysPath);
        // The file itself must remain and open; only the key has left it.
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(!kept.readAll().contains(openAIKey));
        QVERIFY(!bench.providers->chatCandidates().contains(
            ProvidersModel::Choice(Provider::openai, "gpt-5")));
    }

    void everyProviderHasAKey()
    {
        Bench bench;
        // A second store on the same file writes the keys without the model knowing, hence the
        // refreshConfigured() below, which makes the model look again.
        FileKeyStore keys(bench.keysPath);
        for (const Provider provider : Provider::allCases()) {
            if (provider.needsKey())
                keys.save(QStringLiteral("sk-stored-%1-000000").arg(provider.id()), provider);
        }
        bench.providers->refreshConfigured();
        QCOMPARE(bench.pane->rows().size(), 8);
        QVERIFY(WidgetTest::activate(*bench.pane));
        QTest::mouseClick(bench.pane->addButton(), Qt::LeftButton);
        AddProviderPopover *popover = bench.pane->popover();
        QVERIFY(popover);
        // With no provider left to add there is no choice at all, not an empty one, and the
        // sentence below is the only label.
        QVERIFY(!popover->providerChoice());
        QStringList texts;
        for (const QLabel *label : popover->findChildren<QLabel *>())
            texts.append(label->text());
        QCOMPARE(texts, QStringList {QStringLiteral("Every provider has a key.")});
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        QVERIFY(WidgetTest::screenshot(*popover, QStringLiteral("add-provider-none-left")));
        // Every stored key ends in -000000. A masked key shows only its last four characters,
        // 0000, so a match means that a key is shown whole.
        for (const QString &text : bench.shownTexts())
            QVERIFY2(!text.contains(QStringLiteral("-000000")), qPrintable(text));
    }

    // Gives one row per appearance; the row's tag later becomes the end of the picture's name.
    void screenshots_data() { WidgetTest::appearanceRows(); }
    void screenshots()
    {
        QFETCH(Theme::Appearance, appearance);
        // Set before the Bench is made, so the pane and popover are built in the appearance they
        // are pictured in.
        Theme::setAppearance(appearance);
        Bench bench;
        // Puts the key straight into the file, which gives an OpenAI row without going through the
        // popover first.
        FileKeyStore(bench.keysPath).save(QString::fromLatin1(openAIKey), Provider::openai);
        bench.providers->refreshConfigured();
        QVERIFY(WidgetTest::activate(*bench.pane));
        // Waits for the lists, so that the picture shows their results and not a pane still
        // loading.
        QTRY_VERIFY(!bench.providers->listLoading());
        // The key is typed but never saved, so it is not checked with the provider.
        AddProviderPopover *popover = bench.typeKey(QStringLiteral("Gemini"), "AIza-not-checked");
        QVERIFY(popover);
        const QLatin1String theme(QTest::currentDataTag());
        QVERIFY(WidgetTest::screenshot(*bench.pane, QStringLiteral("providers-pane-") + theme));
        QVERIFY(WidgetTest::screenshot(*popover, QStringLiteral("add-provider-") + theme));
        Theme::setAppearance(Theme::Appearance::light);
    }
};

TOLVAN_WIDGET_TEST_MAIN(TestProvidersPane)
#include "tst_providerspane.moc"
