/*
 * Keeps one shared table of answers behind a mutex and lets one thread at a time ask for a given
 * key. answer() marks its key as being asked, and other callers for that key sleep on the
 * condition until the mark is gone.
 */
#include "WexaCore/Builds/VersionMemo.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QScopeGuard>

VersionMemo &VersionMemo::shared()
{
    static VersionMemo memo;
    return memo;
}

QString VersionMemo::key(const QString &binary)
{
    const QFileInfo info(binary);
    const QDateTime modified = info.lastModified();
    const qint64 stamp = modified.isValid() ? modified.toMSecsSinceEpoch() : 0;
    return binary + QLatin1Char('@') + QString::number(stamp);
}

std::optional<OpenSCADAbilities> VersionMemo::find(const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_answers.constFind(key);
    if (it == m_answers.constEnd())
        return std::nullopt;
    return *it;
}

OpenSCADAbilities VersionMemo::answer(
    const QString &key, const std::function<OpenSCADAbilities()> &ask)
{
    QMutexLocker locker(&m_mutex);
    for (;;) {
        if (const auto it = m_answers.constFind(key); it != m_answers.constEnd())
            return *it;
        if (!m_asking.contains(key))
            break;
        // One condition serves all keys, so a waiter may wake for another key and must look again.
        m_asked.wait(&m_mutex);
    }
    m_asking.insert(key);
    // ask() runs unlocked so that look-ups of other keys go on meanwhile.
    locker.unlock();
    // Whoever waits is woken on every way out; after a throw the next waiter asks itself.
    std::optional<OpenSCADAbilities> asked;
    const auto done = qScopeGuard([&] {
        locker.relock();
        if (asked)
            m_answers.insert(key, *asked);
        m_asking.remove(key);
        m_asked.wakeAll();
    });
    asked = ask();
    return *asked;
}

void VersionMemo::forget(const QString &binary)
{
    // The "@" keeps "/opt/scad" from also matching the key "/opt/scad2@5".
    const QString prefix = binary + QLatin1Char('@');
    QMutexLocker locker(&m_mutex);
    m_answers.removeIf([&prefix](const auto &entry) { return entry.key().startsWith(prefix); });
}
