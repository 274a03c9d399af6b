#pragma once

#include "WexaCore/Support/UserDefaults.h"

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The window model's door to the settings store: every member writes its keys through it. A
// write the store refuses at once, and a write of its file that fails later on its worker, are
// kept as a sentence in settingsError; nothing is thrown. The store reads the new values as soon
// as a write returns, also when its file could not follow.
class SettingsWriter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> settingsError READ settingsError NOTIFY settingsErrorChanged)

public:
    // The store is not owned and must outlive this writer.
    explicit SettingsWriter(UserDefaults *defaults, QObject *parent = nullptr);

    UserDefaults &defaults() const { return *m_defaults; }

    void writeBool(const QString &key, bool value);
    void writeInt(const QString &key, qint64 value);
    void writeString(const QString &key, const QString &value);
    void writeStringList(const QString &key, const QStringList &value);
    void writeJson(const QString &key, const QJsonValue &value);
    void remove(const QString &key);

    // Runs the steps with every write held, then writes what they changed to the store at once:
    // one write of the file, all keys or none. While the steps run, the store still reads as
    // before them. A failure is kept in settingsError as a single write's is.
    void batch(const std::function<void()> &steps);

    // The last setting that could not be written, as a sentence.
    const std::optional<QString> &settingsError() const { return m_settingsError; }

Q_SIGNALS:
    void settingsErrorChanged();

private:
    void write(const std::function<void(UserDefaults::Changes &)> &change);
    // Runs the work, keeping a failure's sentence in settingsError.
    void keepFailure(const std::function<void()> &work);
    void setSettingsError(const QString &sentence);

    UserDefaults *m_defaults;
    // The writes of a batch under way.
    std::optional<UserDefaults::Changes> m_held;
    std::optional<QString> m_settingsError;
};
