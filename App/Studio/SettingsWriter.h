#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class UserDefaults;

// The window model's door to the settings store: every member writes its keys through it. A
// write that fails is kept as a sentence in settingsError; nothing is thrown.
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

    // The last setting that could not be written, as a sentence.
    const std::optional<QString> &settingsError() const { return m_settingsError; }

Q_SIGNALS:
    void settingsErrorChanged();

private:
    void write(const std::function<void()> &write);

    UserDefaults *m_defaults;
    std::optional<QString> m_settingsError;
};
