/*
 * Turns each typed write into a function that fills a change set, and hands that set to the store
 * at once or, during a batch, gathers it in one held set applied at the end. Refusals thrown by
 * the store and failures it signals later meet in the same error setter. A later success does not
 * clear the sentence.
 */
#include "App/Studio/SettingsWriter.h"

#include "App/Studio/ChangeField.h"

#include "WexaCore/Support/Error.h"
#include "WexaCore/Support/UserDefaults.h"

SettingsWriter::SettingsWriter(UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    Q_ASSERT(m_defaults);
    connect(m_defaults, &UserDefaults::writeFailed, this, &SettingsWriter::setSettingsError);
}

void SettingsWriter::write(const std::function<void(UserDefaults::Changes &)> &change)
{
    keepFailure([&] {
        if (m_held) {
            change(*m_held);
            return;
        }
        UserDefaults::Changes changes;
        change(changes);
        m_defaults->apply(changes);
    });
}

// Only the program's own error type becomes a sentence; any other exception passes on to the
// caller.
void SettingsWriter::keepFailure(const std::function<void()> &work)
{
    try {
        work();
    } catch (const TolvanError &error) {
        setSettingsError(error.message());
    }
}

void SettingsWriter::setSettingsError(const QString &sentence)
{
    changeField(this, m_settingsError, std::optional<QString>(sentence),
        &SettingsWriter::settingsErrorChanged);
}

void SettingsWriter::batch(const std::function<void()> &steps)
{
    // Batches do not nest: an inner one would replace the writes held so far.
    Q_ASSERT(!m_held);
    m_held.emplace();
    try {
        steps();
    } catch (...) {
        // When a step throws, its batch is dropped whole. Without the reset, later single writes
        // would go on landing in the held set and never reach the store.
        m_held.reset();
        throw;
    }
    // Moving the value out leaves the optional filled, so it is reset too, and before the store is
    // called: a write made in answer to the error signal then goes straight to the store.
    const UserDefaults::Changes held = std::move(*m_held);
    m_held.reset();
    keepFailure([&] { m_defaults->apply(held); });
}

void SettingsWriter::writeBool(const QString &key, bool value)
{
    write([&](UserDefaults::Changes &changes) { changes.setBool(key, value); });
}

void SettingsWriter::writeInt(const QString &key, qint64 value)
{
    write([&](UserDefaults::Changes &changes) { changes.setInt(key, value); });
}

void SettingsWriter::writeString(const QString &key, const QString &value)
{
    write([&](UserDefaults::Changes &changes) { changes.setString(key, value); });
}

void SettingsWriter::writeStringList(const QString &key, const QStringList &value)
{
    write([&](UserDefaults::Changes &changes) { changes.setStringList(key, value); });
}

void SettingsWriter::writeJson(const QString &key, const QJsonValue &value)
{
    write([&](UserDefaults::Changes &changes) { changes.setJson(key, value); });
}

void SettingsWriter::remove(const QString &key)
{
    write([&](UserDefaults::Changes &changes) { changes.remove(key); });
}
