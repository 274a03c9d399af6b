#pragma once

#include "WexaCore/Support/QueuedFileWriter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The user's settings: a typed key-value store kept as one JSON file per domain,
// <folder>/<domain>.json, where the folder is ~/.config/Tolvan unless a test passes its own.
// Keys are any text, "/" included.
//
// A change takes effect in memory at once: getters answer the new value and changed() is sent
// before the setter returns. The whole file is then rewritten off the main thread, atomically and
// flushed, so a reader (or a crash) sees the old or the new settings, never half of them; writes
// land in the order of the changes, and changes that come while a write runs are written together
// by the next one. A write that fails is reported by writeFailed() on the main thread; the
// change stays in memory for this session and the next write tries the whole file again. flush()
// waits for the writes under way, and so does destroying the store, so no change is lost when it
// goes.
//
// Typed getters answer nullopt when the key is absent or holds a value of another type; the
// caller then uses its default. A file that cannot be read opens as an empty store with a
// problem() sentence, and is kept aside (renamed beside itself) before the first write, so
// hand-edited settings are never silently lost; when it cannot be moved, the setter throws
// FileError and changes nothing. A file that is not a regular file, or is larger than maxFile, is
// not read at all: the store opens empty with a problem() sentence, every setter throws that
// sentence as FileError without changing the store, and the file is left as it is.
//
// Not thread-safe: use one instance from one thread (the main thread in the application). Two
// stores open on the same domain at once do not see each other's changes.
class UserDefaults : public QObject
{
    Q_OBJECT

public:
    // Several keys to set or remove, applied by apply() in one write of the file. Each setter
    // checks its value as the store's setter of that name does and throws DefaultsError for one
    // the store cannot keep; a later change of a key replaces an earlier one.
    class Changes
    {
    public:
        Changes &setBool(const QString &key, bool value);
        Changes &setInt(const QString &key, qint64 value);
        Changes &setDouble(const QString &key, double value);
        Changes &setString(const QString &key, const QString &value);
        Changes &setStringList(const QString &key, const QStringList &value);
        Changes &setJson(const QString &key, const QJsonValue &value);
        Changes &remove(const QString &key);

        // In the order given; an undefined value removes its key.
        const QList<std::pair<QString, QJsonValue>> &entries() const { return m_entries; }

    private:
        Changes &put(const QString &key, const QJsonValue &value);

        QList<std::pair<QString, QJsonValue>> m_entries;
    };

    // The domain of the application's own settings.
    static inline const QString standardDomain = QStringLiteral("Tolvan");
    // The largest settings file read, far above what the settings of one domain take.
    static constexpr qint64 maxFile = 16 * 1024 * 1024;

    // ~/.config/Tolvan (the XDG config folder, then "Tolvan").
    static QString defaultFolder();
    // Removes the temporary files that writes of the settings file at `filePath` left beside it
    // when they were killed, once past TemporarySweep's grace period; nothing else. Reads the
    // folder: call off the main thread. Never throws.
    static void sweep(const QString &filePath, const QDateTime &now);

    explicit UserDefaults(QString domain = standardDomain, QString folder = defaultFolder(),
        QObject *parent = nullptr);

    QString domain() const { return m_domain; }
    QString folder() const { return m_folder; }
    // The domain's file: folder + "/" + domain + ".json".
    QString filePath() const;
    // Why the file could not be read when this store was opened, or empty.
    QString problem() const { return m_problem; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }
    // Every stored value, as kept in the file.
    QJsonObject values() const { return m_values; }

    std::optional<bool> boolValue(const QString &key) const;
    // A number with no fractional part that a double holds exactly (|n| <= 2^53).
    std::optional<qint64> intValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    // An array whose every element is a string.
    std::optional<QStringList> stringListValue(const QString &key) const;
    // Any stored value (objects and arrays included), for values kept as JSON data.
    std::optional<QJsonValue> jsonValue(const QString &key) const;

    // Each setter changes the store and hands the file's write to the worker (see above). It
    // throws, changing nothing, only for what is known before writing: DefaultsError for a
    // non-finite number, FileError for a store that keeps no change or an unreadable file that
    // cannot be kept aside. Null or undefined JSON removes the key.
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setJson(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    // Every change at once: the store changes, then the file is written once with all of them,
    // so it holds all or none. Throws as a setter does. Nothing is written when no change
    // differs from what the store holds.
    void apply(const Changes &changes);

    // Blocks until every change made so far has been written or has failed to be (a failure is
    // still reported through the event queue). For tests and for an application that ends;
    // never during normal work on the main thread.
    void flush();

Q_SIGNALS:
    // A key's value was set to something different, or removed. Not sent for a set that
    // stores the value already held. After apply(), once for each key it changed, in the order
    // the changes first name them.
    void changed(const QString &key);
    // Writing the file failed, after the changes it held were made; the sentence names the file
    // and why. Sent from the event queue of the store's thread (the main thread), never from
    // the worker.
    void writeFailed(const QString &sentence);

private:
    void load();

    QString m_domain;
    QString m_folder;
    QJsonObject m_values;
    QString m_problem;
    bool m_keepAsideBeforeWrite = false;
    bool m_refused = false;
    // Destroyed with the store, and waits for its writes then.
    QueuedFileWriter m_writer;
};
