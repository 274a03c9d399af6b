#pragma once

#include "WexaCore/Providers/ModelCatalog.h"
#include "WexaCore/Providers/Provider.h"
#include "WexaCore/Providers/ProviderClient.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class KeyStore;
class UserDefaults;

// The application's one model of the model providers, shared by the providers settings and
// the chat's model menu: which providers can be used now, the model list last read from each,
// the outcome line of the last list read or check, the on-device model's availability, the
// local Ollama address, and the chat's provider and model. It does no networking itself: it
// makes ProviderClient values and awaits them. Main thread only; each field has a change
// signal, sent only when the value changed.
class ProvidersModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appleStatus READ appleStatus NOTIFY appleStatusChanged)
    Q_PROPERTY(bool listLoading READ listLoading NOTIFY listLoadingChanged)
    Q_PROPERTY(
        bool showAllModels READ showAllModels WRITE setShowAllModels NOTIFY showAllModelsChanged)
    Q_PROPERTY(QString ollamaBase READ ollamaBase WRITE setOllamaBase NOTIFY ollamaBaseChanged)
    Q_PROPERTY(QString chatProvider READ chatProvider NOTIFY chatChanged)
    Q_PROPERTY(QString chatModel READ chatModel NOTIFY chatChanged)

public:
    // The line under a provider's row: shown muted when ok, in the danger colour otherwise.
    struct Result
    {
        bool ok = false;
        QString text;
        friend bool operator==(const Result &, const Result &) = default;
    };

    using Choice = QPair<Provider, QString>;

    // `addresses` stands in for the catalogue's base addresses of the keyed providers; tests
    // point them at a local server. The model keeps the key store and uses `defaults`, which
    // must outlive it.
    ProvidersModel(std::shared_ptr<KeyStore> keys, UserDefaults *defaults,
        QHash<Provider, QString> addresses = {}, QObject *parent = nullptr);
    ~ProvidersModel() override;

    // The one instance of the application, made on the first call with the application's
    // settings store and a file key store at keysPath(); later calls ignore the argument.
    static ProvidersModel &shared(UserDefaults *defaults);
    // The key file: the application data folder, "Tolvan", "provider-keys.json".
    static QString keysPath();

    const QSet<Provider> &configured() const { return m_configured; }
    const QHash<Provider, ModelCatalog> &catalogs() const { return m_catalogs; }
    const QSet<Provider> &busy() const { return m_busy; }
    const QHash<Provider, Result> &results() const { return m_results; }
    QString appleStatus() const { return m_appleStatus; }
    bool listLoading() const { return m_listLoading; }
    bool showAllModels() const { return m_showAllModels; }
    void setShowAllModels(bool show);
    QString ollamaBase() const { return m_ollamaBase; }
    void setOllamaBase(const QString &address);
    QString chatProvider() const { return m_chatProvider; }
    QString chatModel() const { return m_chatModel; }

    // Why the chat can offer no model.
    QString chatStatusLine() const;
    QList<Choice> chatCandidates() const;
    std::optional<Choice> currentChat() const;
    void selectChat(Provider provider, const QString &model);

    // A client for the provider with its stored key. Throws ProviderError (always for the
    // on-device model).
    ProviderClient client(Provider provider) const;

    // Reads every usable provider's model list, one after another, once per process (again
    // while no list has been read at all).
    QCoro::Task<> loadListsOnce();
    // Reads one provider's model list; for the on-device model only its availability.
    QCoro::Task<> refresh(Provider provider);
    // Checks one provider's stored key, or asks the on-device model for a word.
    QCoro::Task<> test(Provider provider);
    // Checks the pasted key and stores it once the check proved it; none on success, else the
    // sentence to show. The key never appears in that sentence.
    QCoro::Task<std::optional<QString>> addKey(QString text, Provider provider);
    void removeKey(Provider provider);
    // The provider's stored key as it may be shown (KeyStore::masked); empty when none is stored.
    QString maskedKey(Provider provider) const;
    void resetOllamaBase();

    // A provider's list as the settings show it: its tool-capable models unless all are
    // asked for; the provider's own model alone while no list has been read.
    QStringList models(Provider provider) const;
    QString selectedModel(Provider provider) const;
    void select(const QString &model, Provider provider);
    void refreshConfigured();

    static const QString defaultOllamaBase;

Q_SIGNALS:
    void configuredChanged();
    void catalogsChanged();
    void busyChanged();
    void resultsChanged();
    void appleStatusChanged();
    void listLoadingChanged();
    void showAllModelsChanged();
    void ollamaBaseChanged();
    void chatChanged();

private:
    void take(const ModelCatalog &catalog, Provider provider);
    QString modelSummary(Provider provider, qsizetype total) const;
    void setResult(Provider provider, Result result);
    void setBusy(Provider provider, bool busy);
    void setAppleStatus(const QString &status);
    void setListLoading(bool loading);
    void writeText(const QString &key, const QString &value);
    void writeFlag(const QString &key, bool value);

    std::shared_ptr<KeyStore> m_keys;
    UserDefaults *m_defaults;
    QHash<Provider, QString> m_addresses;
    QSet<Provider> m_configured;
    QHash<Provider, ModelCatalog> m_catalogs;
    QSet<Provider> m_busy;
    QHash<Provider, Result> m_results;
    QString m_appleStatus;
    bool m_listLoading = false;
    bool m_showAllModels = false;
    QString m_ollamaBase;
    QString m_chatProvider;
    QString m_chatModel;
    bool m_didLoadLists = false;
};
