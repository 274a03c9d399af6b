#include "App/Studio/SettingsWriter.h"

#include "App/Studio/ModelChange.h"

#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/UserDefaults.h"

SettingsWriter::SettingsWriter(UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    Q_ASSERT(m_defaults);
}

void SettingsWriter::write(const std::function<void()> &write)
{
    try {
        write();
    } catch (const TolvanError &error) {
        changeField(this, m_settingsError, std::optional<QString>(error.message()),
            &SettingsWriter::settingsErrorChanged);
    }
}

void SettingsWriter::writeBool(const QString &key, bool value)
{
    write([&] { m_defaults->setBool(key, value); });
}

void SettingsWriter::writeInt(const QString &key, qint64 value)
{
    write([&] { m_defaults->setInt(key, value); });
}

void SettingsWriter::writeString(const QString &key, const QString &value)
{
    write([&] { m_defaults->setString(key, value); });
}

void SettingsWriter::writeStringList(const QString &key, const QStringList &value)
{
    write([&] { m_defaults->setStringList(key, value); });
}

void SettingsWriter::writeJson(const QString &key, const QJsonValue &value)
{
    write([&] { m_defaults->setJson(key, value); });
}

void SettingsWriter::remove(const QString &key)
{
    write([&] { m_defaults->remove(key); });
}
