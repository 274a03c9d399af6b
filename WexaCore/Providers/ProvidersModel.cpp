/*
 * Keeps the state that the settings and the chat menu show about model providers, and runs the
 * reads and checks behind it. For providers reached through ProviderClient, refresh(), test() and
 * addKey() share a path: mark the provider busy, await the client, turn an exception into a
 * sentence, then store the outcome through take() and setResult(). After each await a QPointer is
 * tested, since the model may have been destroyed meanwhile. Usable providers are cached in
 * m_configured, so refreshConfigured() has to follow a change of keys, while client(), models()
 * and selectedModel() work from the current state at each call.
 */
#include "WexaCore/Providers/ProvidersModel.h"

#include "WexaCore/Providers/AppleModel.h"
#include "WexaCore/Providers/ChatChoices.h"
#include "WexaCore/Providers/FileKeyStore.h"
#include "WexaCore/Providers/KeyStore.h"
#include "WexaCore/Providers/ProviderError.h"
#include "WexaCore/Providers/ToolCapable.h"
#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/UserDefaults.h"

#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

// The fallback for when Provider gives Ollama an empty base URL; the constructor and
// resetOllamaBase() both prefer the provider's own address.
const QString ProvidersModel::defaultOllamaBase = QStringLiteral("http://127.0.0.1:11434/v1");

namespace {

// The names these settings are stored under. Renaming one would leave a value saved under the old
// name unread.
const QString chatProviderKey = QStringLiteral("chatProvider");
const QString chatModelKey = QStringLiteral("chatModel");
const QString showAllModelsKey = QStringLiteral("showAllModels");
const QString ollamaBaseKey = QStringLiteral("ollamaBase");

// Each provider has its own remembered model: an id of "x" gives the setting "model.x".
QString modelKey(Provider provider)
{
    return QStringLiteral("model.") + provider.id();
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// The fields are assigned without the setters, since nothing can be connected to the signals yet.
// A missing chat provider or model becomes an empty string and is not written back.
ProvidersModel::ProvidersModel(std::shared_ptr<KeyStore> keys, UserDefaults *defaults,
    QHash<Provider, QString> addresses, QObject *parent)
    : QObject(parent)
    , m_keys(std::move(keys))
    , m_defaults(defaults)
    , m_addresses(std::move(addresses))
{
    const QUrl ollama = Provider(Provider::ollama).baseURL();
    const QString ollamaDefault = ollama.isEmpty() ? defaultOllamaBase : ollama.toString();
    m_chatProvider = m_defaults->stringValue(chatProviderKey).value_or(QString());
    m_chatModel = m_defaults->stringValue(chatModelKey).value_or(QString());
    m_showAllModels = m_defaults->boolValue(showAllModelsKey).value_or(false);
    writeFlag(showAllModelsKey, m_showAllModels);
    // A stored address wins over the default. Writing it back makes a default used on the first
    // start the stored value, which later starts read even if the default has changed by then.
    m_ollamaBase = m_defaults->stringValue(ollamaBaseKey).value_or(ollamaDefault);
    writeText(ollamaBaseKey, m_ollamaBase);
    refreshConfigured();
}

ProvidersModel::~ProvidersModel() = default;

ProvidersModel &ProvidersModel::shared(UserDefaults *defaults)
{
    // Held by pointer and never deleted, so its destructor does not run while the process shuts
    // down.
    static ProvidersModel *instance
        = new ProvidersModel(std::make_shared<FileKeyStore>(keysPath()), defaults);
    return *instance;
}

QString ProvidersModel::keysPath()
{
    // GenericDataLocation carries no application name, so the folder has to be added here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tolvan/provider-keys.json");
}

// Only a TolvanError is absorbed; another exception reaches the caller.
void ProvidersModel::writeText(const QString &key, const QString &value)
{
    try {
        m_defaults->setString(key, value);
    } catch (const TolvanError &) {
        // The store keeps no change (its file could not be read); the value holds for this
        // session.
    }
}

void ProvidersModel::writeFlag(const QString &key, bool value)
{
    try {
        m_defaults->setBool(key, value);
    } catch (const TolvanError &) {
        // As above: kept for this session.
    }
}

void ProvidersModel::setShowAllModels(bool show)
{
    // Written before the comparison, so setting the same value again retries a write that failed
    // earlier. No list is read again after a change, since models() applies the flag at each call.
    writeFlag(showAllModelsKey, show);
    if (show == m_showAllModels)
        return;
    m_showAllModels = show;
    Q_EMIT showAllModelsChanged();
}

void ProvidersModel::setOllamaBase(const QString &address)
{
    writeText(ollamaBaseKey, address);
    if (address == m_ollamaBase)
        return;
    m_ollamaBase = address;
    Q_EMIT ollamaBaseChanged();
}

void ProvidersModel::resetOllamaBase()
{
    const QUrl ollama = Provider(Provider::ollama).baseURL();
    setOllamaBase(ollama.isEmpty() ? defaultOllamaBase : ollama.toString());
}

// Builds the set afresh and compares it as a whole, so several changes give one signal. A missing
// key and an empty one both count as no key.
void ProvidersModel::refreshConfigured()
{
    QSet<Provider> configured;
    for (const Provider provider : Provider::allCases()) {
        if (!provider.needsKey() || !m_keys->key(provider).value_or(QString()).isEmpty())
            configured.insert(provider);
    }
    if (configured == m_configured)
        return;
    m_configured = configured;
    Q_EMIT configuredChanged();
}

void ProvidersModel::setResult(Provider provider, Result result)
{
    const auto found = m_results.constFind(provider);
    if (found != m_results.cend() && *found == result)
        return;
    m_results.insert(provider, std::move(result));
    Q_EMIT resultsChanged();
}

void ProvidersModel::setBusy(Provider provider, bool busy)
{
    if (busy == m_busy.contains(provider))
        return;
    if (busy)
        m_busy.insert(provider);
    else
        m_busy.remove(provider);
    Q_EMIT busyChanged();
}

void ProvidersModel::setAppleStatus(const QString &status)
{
    if (status == m_appleStatus)
        return;
    m_appleStatus = status;
    Q_EMIT appleStatusChanged();
}

void ProvidersModel::setListLoading(bool loading)
{
    if (loading == m_listLoading)
        return;
    m_listLoading = loading;
    Q_EMIT listLoadingChanged();
}

// Ollama takes the user's address even if m_addresses has an entry for it. For a provider that has
// neither, `base` stays unset.
ProviderClient ProvidersModel::client(Provider provider) const
{
    std::optional<QString> base;
    if (provider == Provider::ollama)
        base = m_ollamaBase;
    else if (m_addresses.contains(provider))
        base = m_addresses.value(provider);
    return ProviderClient(provider, m_keys->key(provider), base);
}

// Having no catalogue differs from having an empty one: the first gives the selected model alone,
// the second can give an empty list.
QStringList ProvidersModel::models(Provider provider) const
{
    const auto catalog = m_catalogs.constFind(provider);
    if (catalog == m_catalogs.cend())
        return {selectedModel(provider)};
    if (m_showAllModels)
        return catalog->models;
    return ToolCapable::filter(catalog->models, provider, catalog->tools);
}

QString ProvidersModel::selectedModel(Provider provider) const
{
    return m_defaults->stringValue(modelKey(provider)).value_or(provider.defaultModel());
}

void ProvidersModel::select(const QString &model, Provider provider)
{
    writeText(modelKey(provider), model);
}

// The catalogue has to be inserted before models() is asked, which would otherwise answer from the
// previous list or with the selected model alone. The stored choice changes only when the shown
// list lacks it: with "a" and "b" shown and "c" stored, "a" is stored. An empty list leaves the
// choice as it is.
void ProvidersModel::take(const ModelCatalog &catalog, Provider provider)
{
    m_catalogs.insert(provider, catalog);
    Q_EMIT catalogsChanged();
    const QStringList list = models(provider);
    if (!list.isEmpty() && !list.contains(selectedModel(provider)))
        select(list.first(), provider);
}

// take() must have stored the catalogue first, as the shown count comes from models(). Of 12
// models with 5 able to call tools it says "5 of 12 can call tools.", or "12 models." when all are
// shown.
QString ProvidersModel::modelSummary(Provider provider, qsizetype total) const
{
    const qsizetype shown = models(provider).size();
    if (shown == 0)
        return QStringLiteral("%1 models, none can call tools.").arg(total);
    if (m_showAllModels)
        return QStringLiteral("%1 models.").arg(total);
    return QStringLiteral("%1 of %2 can call tools.").arg(shown).arg(total);
}

QCoro::Task<> ProvidersModel::loadListsOnce()
{
    if (m_didLoadLists)
        co_return;
    const QPointer<ProvidersModel> self(this);
    setListLoading(true);
    bool loaded = false;
    for (const Provider provider : Provider::allCases()) {
        // Tested at each turn of the loop, so a key added while an earlier list was awaited still
        // counts.
        if (provider.needsKey() && !m_configured.contains(provider))
            continue;
        auto refreshing = refresh(provider);
        co_await std::move(refreshing);
        if (!self)
            co_return;
        // refresh() records a failed read as a result and does not throw, so success shows only in
        // the presence of a catalogue. It stores none for the on-device model; while no provider
        // has one, the next call tries again.
        loaded = loaded || m_catalogs.contains(provider);
    }
    m_didLoadLists = loaded;
    setListLoading(false);
}

QCoro::Task<> ProvidersModel::refresh(Provider provider)
{
    if (provider == Provider::apple) {
        setAppleStatus(AppleModel::status());
        co_return;
    }
    const QPointer<ProvidersModel> self(this);
    setBusy(provider, true);
    // The try block fills either `result` or `catalog`, so `*result` holds a value on both paths
    // below. A failure leaves the earlier catalogue and the selected model in place.
    std::optional<Result> result;
    std::optional<ModelCatalog> catalog;
    try {
        const ProviderClient listing = client(provider);
        auto listed = listing.models();
        catalog = co_await std::move(listed);
    } catch (const std::exception &error) {
        result = Result {false, describe(error)};
    }
    if (!self)
        co_return;
    if (catalog) {
        take(*catalog, provider);
        result = Result {true, modelSummary(provider, catalog->models.size())};
    }
    setResult(provider, *result);
    setBusy(provider, false);
}

QCoro::Task<> ProvidersModel::test(Provider provider)
{
    const QPointer<ProvidersModel> self(this);
    setBusy(provider, true);
    std::optional<Result> result;
    if (provider == Provider::apple) {
        std::optional<AppleModel::Answer> answer;
        try {
            auto testing = AppleModel::test();
            answer = co_await std::move(testing);
        } catch (const std::exception &error) {
            result = Result {false, describe(error)};
        }
        if (!self)
            co_return;
        if (answer) {
            // Availability is read again after an answer; a failed test leaves the status as it
            // was.
            setAppleStatus(AppleModel::status());
            result = Result {true, QStringLiteral("Answered: ") + answer->text};
        }
    } else {
        std::optional<KeyCheck> check;
        try {
            const ProviderClient checking = client(provider);
            auto checked = checking.checkKey(selectedModel(provider));
            check = co_await std::move(checked);
        } catch (const std::exception &error) {
            result = Result {false, describe(error)};
        }
        if (!self)
            co_return;
        if (check) {
            // A key proved by a chat answer leaves the stored catalogue alone. Otherwise the list
            // that came with the check goes through take(), which may also change the selected
            // model.
            if (const auto *chat = std::get_if<KeyCheck::Chat>(&check->how)) {
                result = Result {true, chat->model + QStringLiteral(" answered: ") + chat->answer};
            } else {
                take(check->catalog, provider);
                const qsizetype count = check->catalog.models.size();
                // One model gives "Key works. 1 model listed.", three give "Key works. 3 models
                // listed."
                result = Result {true,
                    count == 0 ? QStringLiteral("Key works. The provider listed no models.")
                               : QStringLiteral("Key works. %1 %2 listed.")
                                     .arg(count)
                                     .arg(count == 1 ? QStringLiteral("model")
                                                     : QStringLiteral("models"))};
            }
        }
    }
    setResult(provider, *result);
    setBusy(provider, false);
}

// `text` is taken by value because the coroutine may still run after the caller's string is gone.
// A failure goes back to the caller alone, and m_results keeps the line it had.
QCoro::Task<std::optional<QString>> ProvidersModel::addKey(QString text, Provider provider)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return QStringLiteral("Paste the key first.");
    const QPointer<ProvidersModel> self(this);
    setBusy(provider, true);
    std::optional<QString> failure;
    std::optional<KeyCheck> check;
    try {
        const std::optional<QString> base = m_addresses.contains(provider)
            ? std::optional(m_addresses.value(provider))
            : std::nullopt;
        // Not made by client(), which would use the stored key: the pasted one must pass the check
        // before it is saved.
        const ProviderClient checking(provider, trimmed, base);
        auto checked = checking.checkKey(selectedModel(provider));
        check = co_await std::move(checked);
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    if (!self)
        co_return failure;
    if (check) {
        // A good key can still fail to be written. That failure is returned, and the catalogue,
        // result line and configured set stay unchanged.
        try {
            m_keys->save(trimmed, provider);
        } catch (const std::exception &error) {
            failure = describe(error);
        }
    }
    if (!failure) {
        take(check->catalog, provider);
        setResult(provider,
            {true, QStringLiteral("%1 models listed.").arg(check->catalog.models.size())});
        // Has to come after save(), as it reads the keys from the store.
        refreshConfigured();
    }
    setBusy(provider, false);
    co_return failure;
}

QString ProvidersModel::maskedKey(Provider provider) const
{
    return KeyStore::masked(m_keys->key(provider).value_or(QString()));
}

// The key must be gone from the store before refreshConfigured() looks. The provider's catalogue
// stays in m_catalogs.
void ProvidersModel::removeKey(Provider provider)
{
    m_keys->remove(provider);
    setResult(provider, {true, QStringLiteral("Removed.")});
    refreshConfigured();
}

QList<ProvidersModel::Choice> ProvidersModel::chatCandidates() const
{
    QList<Choice> candidates;
    for (const ChatChoice &group : ChatChoices::groups(m_catalogs, m_configured)) {
        for (const QString &model : group.models)
            candidates.append({group.provider, model});
    }
    return candidates;
}

// The stored choice counts only while it is among the candidates. Otherwise the answer is none,
// but the stored pair is kept, so the choice is back as soon as a list offers it again.
std::optional<ProvidersModel::Choice> ProvidersModel::currentChat() const
{
    const std::optional<Provider> provider = Provider::fromId(m_chatProvider);
    if (!provider)
        return std::nullopt;
    for (const Choice &candidate : chatCandidates()) {
        if (candidate.first == *provider && candidate.second == m_chatModel)
            return candidate;
    }
    return std::nullopt;
}

void ProvidersModel::selectChat(Provider provider, const QString &model)
{
    writeText(chatProviderKey, provider.id());
    writeText(chatModelKey, model);
    // Compared before the assignments, after which the two would always be equal. Both fields are
    // set before a signal goes out, so a slot sees a matching pair.
    const bool changed = m_chatProvider != provider.id() || m_chatModel != model;
    m_chatProvider = provider.id();
    m_chatModel = model;
    if (m_results.remove(provider) > 0)
        Q_EMIT resultsChanged();
    if (changed)
        Q_EMIT chatChanged();
}

// Meant for when chatCandidates() is empty, which is not checked here. The order matters: loading
// hides the other reasons, and a catalogue that was read rules out a missing key or network as the
// cause.
QString ProvidersModel::chatStatusLine() const
{
    if (m_listLoading)
        return QStringLiteral("Reading model lists…");
    for (const Provider provider : m_configured) {
        if (provider != Provider::apple && m_catalogs.contains(provider))
            return QStringLiteral("No model here can call tools. Settings, Providers.");
    }
    // Only the providers that need no key, none of which answered: nothing the user set up.
    const bool keyed = std::any_of(m_configured.cbegin(), m_configured.cend(),
        [](const Provider provider) { return provider.needsKey(); });
    if (!keyed)
        return QStringLiteral("No provider is set up. Add one in Settings, Providers.");
    return QStringLiteral("No model list yet. Check the network, or Settings, Providers.");
}
